// Phones held turned before the cast: each reports its orientation right
// after "webrtc_ready", before the screen's receiver for it exists, and the
// picture must still show turned from the start, whether the ICE servers
// answer at once or late.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fittedRect, waitForPicture } from './picture.js';
import { SCREEN_SIZE, startStack, waitForPairingScreen } from './stack.js';

const PICTURE = { width: 1280, height: 720 };
const WHOLE_SCREEN = { x: 0, y: 0, ...SCREEN_SIZE };
const ICE_ANSWER_DELAY_MS = 2000;

let stack;

before(async () => {
  stack = await startStack({ name: 'turned' });
  await waitForPairingScreen(stack);
});
after(async () => {
  await stack?.close();
});

/** Casts from a phone held upside down from the start, waits for its turned picture, and ends the cast. */
async function castUpsideDown(privateIP, label) {
  const stderrFrom = stack.screen.stderr.lines.length;
  const listensBefore = (await stack.control.requests({ path: '/v2/castscreen/listen' })).length;
  const phone = await stack.phones.addPhone({
    privateIP,
    role: 'primary',
    state: { orientation: 'portraitUpsideDown' },
  });
  try {
    await phone.waitForStreaming();
    await waitForPicture(stack.shots, label, fittedRect(WHOLE_SCREEN, PICTURE, 180), 180, 15000);
  } finally {
    await phone.close();
    stack.phones.phones.delete(privateIP);
  }
  await stack.screen.stderr.waitFor(/^\[PlumoReceiver\] Destroyed$/, { from: stderrFrom, timeoutMs: 10000 });
  await stack.control.waitFor(
    async (control) => (await control.requests({ path: '/v2/castscreen/listen' })).length > listensBefore,
    { timeoutMs: 10000, what: 'the pairing screen listening for phones again' },
  );
}

test('a phone held upside down before the cast is shown turned from the start', async () => {
  await castUpsideDown('192.168.1.20', 'upside-down');
});

test('the same holds when the ICE servers answer late', async () => {
  const { settings } = await stack.control.state();
  await stack.control.forceAnswer({
    endpoint: 'nts',
    delayMs: ICE_ANSWER_DELAY_MS,
    body: { ice_servers: settings.iceServers },
    times: 1,
  });
  await castUpsideDown('192.168.1.21', 'upside-down-late-ice');
  const iceRequests = await stack.control.requests({ path: '/twilio/nts' });
  assert.ok(iceRequests.length >= 2, `each cast asked for its ICE servers (${iceRequests.length} requests)`);
});
