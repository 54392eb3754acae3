#!/usr/bin/env node
// Command line of the simulated casting backend. Prints one ready line,
//   backend-sim ready {"url":...,"wsUrl":...,"controlUrl":...,"stunUrl":...,"certPath":...}
// once everything listens, then a log line per request unless --quiet.
// SIGINT/SIGTERM close it.
import { parseArgs } from 'node:util';
import { DEFAULTS, startBackendSim } from './index.js';

const USAGE = `usage: backend-sim [options]
  --host ADDR           address to listen on (default ${DEFAULTS.host})
  --port N              HTTPS/WSS port, 0 = any free (default ${DEFAULTS.port})
  --control-port N      control API port, plain HTTP (default ${DEFAULTS.controlPort})
  --stun-port N         STUN port, 0 = any free (default ${DEFAULTS.stunPort})
  --no-stun             run no STUN server (/twilio/nts then lists no ICE servers)
  --cert PATH           where to write the certificate PEM (default ${DEFAULTS.cert})
  --allow-origin ORIGIN also accept this page origin (repeatable)
  --supabase-key KEY    accept only this apikey on the configuration table (default: any)
  --quiet               no request log
  --help`;

const port = (text, name) => {
  const value = Number(text);
  if (!Number.isInteger(value) || value < 0 || value > 65535) throw new Error(`${name} must be a port number`);
  return value;
};

async function main() {
  const { values } = parseArgs({
    options: {
      host: { type: 'string' },
      port: { type: 'string' },
      'control-port': { type: 'string' },
      'stun-port': { type: 'string' },
      'no-stun': { type: 'boolean' },
      cert: { type: 'string' },
      'allow-origin': { type: 'string', multiple: true },
      'supabase-key': { type: 'string' },
      quiet: { type: 'boolean' },
      help: { type: 'boolean' },
    },
  });
  if (values.help) {
    console.log(USAGE);
    return;
  }
  const sim = await startBackendSim({
    host: values.host ?? DEFAULTS.host,
    port: values.port === undefined ? DEFAULTS.port : port(values.port, '--port'),
    controlPort:
      values['control-port'] === undefined ? DEFAULTS.controlPort : port(values['control-port'], '--control-port'),
    stunPort: values['no-stun']
      ? null
      : values['stun-port'] === undefined
        ? DEFAULTS.stunPort
        : port(values['stun-port'], '--stun-port'),
    cert: values.cert ?? DEFAULTS.cert,
    allowOrigins: values['allow-origin'] ?? [],
    supabaseKey: values['supabase-key'],
    quiet: values.quiet ?? false,
  });
  const { url, wsUrl, controlUrl, stunUrl, certPath, spkiSha256 } = sim;
  console.log(`backend-sim ready ${JSON.stringify({ url, wsUrl, controlUrl, stunUrl, certPath, spkiSha256 })}`);
  const stop = async () => {
    await sim.close();
    process.exit(0);
  };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

main().catch((error) => {
  console.error(`backend-sim: ${error.message}`);
  process.exit(1);
});
