#!/usr/bin/env node
// Waits until a screen shows its pairing screen: it listens for phones and has
// asked for a pairing code. Exits 0 then, 1 after the time-out.
//   node await-pairing-screen.js [CONTROL_URL] [TIMEOUT_SECONDS]
import { BackendControl } from './control-client.js';

const [controlUrl = 'http://127.0.0.1:47480', timeoutSeconds = '120'] = process.argv.slice(2);
const control = new BackendControl(controlUrl);
try {
  await control.waitFor(
    async () =>
      (await control.state()).listens.length > 0 && (await control.requests({ path: '/v2/pair/qr/issue' })).length > 0,
    { timeoutMs: Number(timeoutSeconds) * 1000, what: 'the pairing screen' },
  );
} catch (error) {
  console.error(`await-pairing-screen: ${error.message}`);
  process.exit(1);
}
