// Shared fixtures of the simulator tests: an in-process backend simulator on
// free ports, HTTPS requests and sockets that trust its certificate, and the
// packages of tools/ (these tests live outside that package).
import { request as httpsRequest } from 'node:https';
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBackendSim } from '../../tools/backend-sim/index.js';
import { BackendControl } from '../../tools/backend-sim/control-client.js';

export const toolsRequire = createRequire(new URL('../../tools/package.json', import.meta.url));
const WebSocket = toolsRequire('ws');

export const SCREEN_ORIGIN = 'plumo://localhost';
export const SCREEN_ID = 'aB3dE6gH9jK2';

/** Starts a quiet simulator on free ports; the caller closes it with sim.stop(). */
export async function startSim() {
  const dir = await mkdtemp(join(tmpdir(), 'sims-test-'));
  const sim = await startBackendSim({
    port: 0,
    controlPort: 0,
    stunPort: 0,
    cert: join(dir, 'cert.pem'),
    quiet: true,
  });
  sim.control = new BackendControl(sim.controlUrl);
  sim.stop = async () => {
    await sim.close();
    await rm(dir, { recursive: true, force: true });
  };
  return sim;
}

/** One HTTPS request; resolves with {status, headers, text, json} (json undefined when the body is not JSON). */
export function request(sim, method, pathAndQuery, { headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = httpsRequest(`${sim.url}${pathAndQuery}`, { method, headers, ca: sim.certPem }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let json;
        try {
          json = JSON.parse(text);
        } catch {
          json = undefined;
        }
        resolve({ status: res.statusCode, headers: res.headers, text, json });
      });
    });
    req.on('error', reject);
    req.end(body);
  });
}

/** Query text in the given order, encoded as the screen's URLSearchParams does. */
export const query = (pairs) => new URLSearchParams(pairs).toString();

/**
 * Opens a WSS socket trusting the simulator; resolves once open with the socket and
 * next() (the next text frame, parsed as JSON when it is JSON). Rejects with the HTTP
 * status when the upgrade is refused.
 */
export function openSocket(sim, pathAndQuery, { origin = SCREEN_ORIGIN } = {}) {
  const socket = new WebSocket(`${sim.wsUrl}${pathAndQuery}`, {
    ca: sim.certPem,
    origin,
  });
  const frames = [];
  const waiters = [];
  socket.on('message', (data) => {
    const text = data.toString('utf8');
    let frame;
    try {
      frame = JSON.parse(text);
    } catch {
      frame = text;
    }
    if (waiters.length > 0) waiters.shift()(frame);
    else frames.push(frame);
  });
  const next = (timeoutMs = 3000) =>
    frames.length > 0
      ? Promise.resolve(frames.shift())
      : new Promise((resolve, reject) => {
          const timer = setTimeout(() => reject(new Error('no frame within time')), timeoutMs);
          waiters.push((frame) => {
            clearTimeout(timer);
            resolve(frame);
          });
        });
  /** Frames already received and not yet taken. */
  const pending = () => frames.splice(0);
  const closed = new Promise((resolve) => socket.on('close', (code) => resolve(code)));
  return new Promise((resolve, reject) => {
    socket.once('open', () => resolve({ socket, next, pending, closed }));
    socket.once('unexpected-response', (_req, res) => reject(new Error(`upgrade refused: ${res.statusCode}`)));
    socket.once('error', reject);
  });
}

/** The listen query exactly as the screen builds it. */
export function listenQuery({ tabID = 'tab-1', splitScreen = false, privateIPs = [] } = {}) {
  const pairs = [
    ['sessionId', 'screen'],
    ['deviceID', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15'],
    ['publicIP', '127.0.0.1'],
    ['publicIPv6', ''],
    ['tabID', tabID],
    ['screenIP', SCREEN_ID],
    ['details', screenDetails()],
    ['splitScreen', String(splitScreen)],
  ];
  if (privateIPs.length > 0) pairs.push(['privateIPs', privateIPs.join(',')]);
  return query(pairs);
}

/** The session query exactly as the screen builds it. */
export function sessionQuery({ privateIP, role = 'primary', token = '', roomId = '' }) {
  return query([
    ['sessionId', 'screen'],
    ['deviceID', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15'],
    ['publicIP', '127.0.0.1'],
    ['publicIPv6', ''],
    ['privateIP', privateIP],
    ['details', screenDetails()],
    ['screenIP', SCREEN_ID],
    ['token', token],
    ['room_id', roomId],
    ['role', role],
  ]);
}

export const screenDetails = () =>
  Buffer.from(
    JSON.stringify({
      screen_type: 'desktop',
      screen_brand: 'Plumo App',
      screen_model: 'Desktop',
      screen_os: 'Linux',
    }),
  ).toString('base64');

/** A phone's session socket as the phone simulator opens it. */
export const phoneQuery = (fields) => query(Object.entries({ sessionId: 'phone', ...fields }));

/** The screen's SessionPacket around a message. */
export const screenPacket = (id, data = '', privateIP = '') =>
  JSON.stringify({
    id,
    data,
    private_ip: privateIP,
    public_ip: '127.0.0.1',
    payload_time: Date.now(),
    screen_ip: SCREEN_ID,
  });
