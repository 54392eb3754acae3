#!/usr/bin/env node
// Command line of the phone simulator: starts the given phones against a
// running backend simulator, prints one ready line once all are registered,
//   phone-sim ready {"phones":[{"privateIP":...,"role":...}],"controlUrl":...}
// then takes commands (see `help`) on stdin and, with --control-port, as
// POST /command over HTTP. SIGINT/SIGTERM/quit stop it.
import { parseArgs } from 'node:util';
import { createInterface } from 'node:readline';
import { serveCommands } from './command-server.js';
import { COMMAND_HELP, runCommand } from './commands.js';
import { startPhoneSim } from './index.js';
import { PHONE_DEFAULTS } from './phone.js';

const USAGE = `usage: phone-sim --backend WSS_URL --cert PEM_PATH --phone IP[:ROLE] [--phone ...] [options]
  --backend URL        the backend simulator's wss:// address (default wss://127.0.0.1:47443)
  --cert PATH          the backend simulator's certificate (PEM), the only one trusted
  --phone IP[:ROLE]    a phone with that private IP, for role primary or secondary (repeatable)
  --size WxH           picture size (default ${PHONE_DEFAULTS.width}x${PHONE_DEFAULTS.height})
  --fps N              picture frame rate (default ${PHONE_DEFAULTS.fps})
  --device-type TEXT   announced device type (default ${PHONE_DEFAULTS.deviceType})
  --screen-ip ID       cast only to the screen with this identifier
  --no-announce        register without being announced (tests announce through the control API)
  --no-sound           cast the picture alone, without the tone
  --control-port N     also take commands as POST /command on 127.0.0.1:N (0 = any free port)
  --quiet              no page log lines
${COMMAND_HELP}`;

function phoneSpec(text) {
  const [privateIP, role] = text.split(':');
  if (!privateIP || (role !== undefined && !['primary', 'secondary'].includes(role))) {
    throw new Error(`--phone takes IP or IP:primary or IP:secondary, got "${text}"`);
  }
  return { privateIP, role };
}

async function main() {
  const { values } = parseArgs({
    options: {
      backend: { type: 'string', default: 'wss://127.0.0.1:47443' },
      cert: { type: 'string' },
      phone: { type: 'string', multiple: true },
      size: { type: 'string' },
      fps: { type: 'string' },
      'device-type': { type: 'string' },
      'screen-ip': { type: 'string' },
      'no-announce': { type: 'boolean' },
      'no-sound': { type: 'boolean' },
      'control-port': { type: 'string' },
      quiet: { type: 'boolean' },
      help: { type: 'boolean' },
    },
  });
  if (values.help || !values.cert || !values.phone) {
    console.log(USAGE);
    process.exit(values.help ? 0 : 2);
  }
  const size = values.size === undefined ? undefined : /^(\d+)x(\d+)$/.exec(values.size);
  if (size === null) throw new Error('--size takes WxH');
  const common = {
    ...(size && { width: Number(size[1]), height: Number(size[2]) }),
    ...(values.fps && { fps: Number(values.fps) }),
    ...(values['device-type'] && { deviceType: values['device-type'] }),
    ...(values['screen-ip'] && { screenIP: values['screen-ip'] }),
    ...(values['no-announce'] && { announce: false }),
    ...(values['no-sound'] && { sound: 'none' }),
  };
  const sim = await startPhoneSim({
    backendWsUrl: values.backend,
    certPath: values.cert,
    onLog: values.quiet ? () => {} : (line) => console.log(line),
  });
  let commandServer;
  const stop = async () => {
    try {
      await commandServer?.close();
      await sim.close();
    } catch (error) {
      console.error(`phone-sim: closing: ${error.message.split('\n')[0]}`);
    }
    process.exit(0);
  };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);

  for (const text of values.phone) await sim.addPhone({ ...common, ...phoneSpec(text) });
  const registered = [];
  for (const phone of sim.phones.values()) {
    await phone.waitFor((s) => s.registered !== null, { what: 'registration' });
    registered.push({ privateIP: phone.privateIP, role: phone.role ?? null });
  }
  if (values['control-port'] !== undefined) {
    commandServer = await serveCommands(sim.phones, Number(values['control-port']), stop);
  }
  console.log(`phone-sim ready ${JSON.stringify({ phones: registered, controlUrl: commandServer?.url ?? null })}`);

  const input = createInterface({ input: process.stdin });
  input.on('line', async (line) => {
    try {
      const result = await runCommand(line, sim.phones);
      if (result === 'quit') return stop();
      if (result !== undefined) console.log(typeof result === 'string' ? result : JSON.stringify(result));
    } catch (error) {
      console.log(`phone-sim: ${error.message}`);
    }
  });
}

main().catch((error) => {
  console.error(`phone-sim: ${error.message}`);
  process.exit(1);
});
