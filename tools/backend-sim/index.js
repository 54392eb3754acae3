// Starts the simulated casting backend: HTTPS + WSS with a fresh certificate,
// a loopback STUN server, and the plain-HTTP control API. Used by the CLI, the
// demo and tests (port 0 everywhere gives free ports, so runs never collide).
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Backend } from './backend.js';
import { createRequestHandler, createSocketEndpoints } from './backend-server.js';
import { createCertificate } from './certificate.js';
import { createControlHandler } from './control-api.js';
import { OriginPolicy } from './cors.js';
import { startStunServer } from './stun-server.js';

export const DEFAULTS = {
  host: '127.0.0.1',
  port: 47443,
  controlPort: 47480,
  stunPort: 47478,
  cert: join(tmpdir(), 'plumo-backend-sim', 'cert.pem'),
  allowOrigins: [],
  supabaseKey: undefined,
  quiet: false,
};

/**
 * Starts everything; resolves with {url, wsUrl, controlUrl, stunUrl, certPath, certPem,
 * spkiSha256, backend, close()}. options: see DEFAULTS (stunPort null: no STUN server).
 */
export async function startBackendSim(options = {}) {
  const settings = { ...DEFAULTS, ...options };
  const log = settings.quiet ? () => {} : (line) => console.log(`[backend-sim] ${line}`);
  const certificate = await createCertificate({ certPath: settings.cert });
  const closers = [];
  try {
    const stun =
      settings.stunPort === null ? undefined : await startStunServer({ host: settings.host, port: settings.stunPort });
    if (stun) closers.push(stun.close);
    const hostInUrl = settings.host.includes(':') ? `[${settings.host}]` : settings.host;

    const originPolicy = new OriginPolicy(settings.allowOrigins);
    const https = createHttpsServer({ key: certificate.key, cert: certificate.cert });
    const httpsPort = await listen(https, settings.port, settings.host);
    closers.push(() => closeServer(https));
    const url = `https://${hostInUrl}:${httpsPort}`;

    const backend = new Backend({
      publicUrl: url,
      stunUrl: stun && `stun:${hostInUrl}:${stun.port}`,
      supabaseKey: settings.supabaseKey,
      log,
    });
    https.on('connection', (socket) => {
      if (backend.settings.outage) socket.destroy();
    });
    https.on('request', createRequestHandler(backend, originPolicy));
    const socketEndpoints = createSocketEndpoints(backend, originPolicy);
    https.on('upgrade', socketEndpoints.handleUpgrade);
    closers.push(async () => socketEndpoints.terminateAll());

    const control = createHttpServer(createControlHandler(backend));
    const controlPort = await listen(control, settings.controlPort, settings.host);
    closers.push(() => closeServer(control));

    return {
      url,
      wsUrl: `wss://${hostInUrl}:${httpsPort}`,
      controlUrl: `http://${hostInUrl}:${controlPort}`,
      stunUrl: backend.options.stunUrl,
      certPath: settings.cert,
      certPem: certificate.cert,
      spkiSha256: certificate.spkiSha256,
      backend,
      close: () => closeAll(closers),
    };
  } catch (error) {
    await closeAll(closers);
    throw error;
  }
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server.address().port));
  });
}

function closeServer(server) {
  server.closeAllConnections?.();
  return new Promise((resolve) => server.close(() => resolve()));
}

async function closeAll(closers) {
  await Promise.all([...closers].reverse().map((close) => close()));
}
