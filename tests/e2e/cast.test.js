// One phone casting to the real plumo-tv: from the pairing screen to its
// moving picture on screen, turned as the phone is held, back to the pairing
// screen when the backend ends the session, and casting again afterwards.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { pressKey } from './keys.js';
import { fittedRect, stripeIn, waitForPicture } from './picture.js';
import { waitForQr } from './qr.js';
import { waitForShot } from './screenshots.js';
import { ON_WAYLAND, SCREEN_SIZE, startStack, waitForPairingScreen } from './stack.js';
import { statisticsPanelShown } from './statistics-panel.js';

const PHONE_IP = '192.168.1.20';
const PICTURE = { width: 1280, height: 720 };
const WHOLE_SCREEN = { x: 0, y: 0, ...SCREEN_SIZE };

let stack;
let phone;

before(async () => {
  stack = await startStack({ name: 'cast' });
});
after(async () => {
  await stack?.close();
});

test('the pairing screen shows a QR code that names this screen', async () => {
  await waitForPairingScreen(stack);
  // The splash hands over to the pairing panel, which fades in.
  assert.match(await waitForQr(stack.shots, 'pairing', WHOLE_SCREEN), /^https:\/\/127\.0\.0\.1:47443\/pair\/\S+$/);
});

test("an announced phone's moving picture fills the screen", async () => {
  phone = await stack.phones.addPhone({ privateIP: PHONE_IP, role: 'primary' });
  await stack.screen.stdout.waitFor(/^\[webrtc:primary\] create_offer called$/);
  await phone.waitForStreaming();
  const rect = fittedRect(WHOLE_SCREEN, PICTURE, 0);
  const first = await waitForPicture(stack.shots, 'streaming', rect);
  // The picture moves on: a later frame shows within a few seconds.
  await waitForPicture(stack.shots, 'streaming-later', rect, 0, 10000, (stripe) => stripe.frame > first.stripe.frame);
  await stack.screen.stdout.waitFor(/^\[power\] Display sleep prevented \(assertion \d+\)$/);
  assert.equal(await stack.screenSaver.activeInhibitors(), 1, 'one display-sleep inhibition is held while casting');
});

test("the phone's tone plays on the screen's audio output", async () => {
  const pitch = await stack.audio.recordPitchHz(2);
  assert.ok(Math.abs(pitch - 440) < 30, `a 440 Hz tone plays (measured ${pitch.toFixed(1)} Hz)`);
});

test('the picture turns as the phone is held', async () => {
  const cases = [
    { state: { orientation: 'landscapeLeft', screenCapture: false }, rotation: 90 },
    { state: { orientation: 'landscapeLeft', screenCapture: true }, rotation: -90 },
    { state: { orientation: 'landscapeRight', screenCapture: false }, rotation: -90 },
    { state: { orientation: 'portraitUpsideDown', screenCapture: false }, rotation: 180 },
    { state: { orientation: 'portrait', screenCapture: false }, rotation: 0 },
  ];
  for (const { state, rotation } of cases) {
    await phone.setState(state);
    const rect = fittedRect(WHOLE_SCREEN, PICTURE, rotation);
    await waitForPicture(stack.shots, `${state.orientation}-${state.screenCapture ? 'capture' : 'device'}`, rect, rotation, 10000);
  }
});

const NO_KEYS = ON_WAYLAND && "weston's headless backend has no keyboard to press keys on";

test('the I key shows the statistics panel over the picture and hides it again', { skip: NO_KEYS }, async () => {
  const rect = fittedRect(WHOLE_SCREEN, PICTURE, 0);
  const display = stack.shots.display;
  await waitForShot(stack.shots, 'statistics-none', (shot) => !statisticsPanelShown(shot) && stripeIn(shot, rect), {
    what: 'the picture without the statistics panel',
  });
  await pressKey(display, 'i');
  await waitForShot(stack.shots, 'statistics-shown', statisticsPanelShown, { what: 'the statistics panel' });
  await pressKey(display, 'i');
  // Gone again, and the picture where it was.
  await waitForShot(stack.shots, 'statistics-hidden', (shot) => !statisticsPanelShown(shot) && stripeIn(shot, rect), {
    what: 'the picture without the statistics panel',
  });
});

test('the screen returns to pairing when the backend ends the session, and a new cast works', async () => {
  const stdoutFrom = stack.screen.stdout.lines.length;
  const stderrFrom = stack.screen.stderr.lines.length;
  const listensBefore = (await stack.control.requests({ path: '/v2/castscreen/listen' })).length;
  const droppedAt = Date.now();
  await stack.control.drop({ socket: 'session' });
  await stack.control.waitFor(
    async (control) => (await control.requests({ path: '/v2/castscreen/listen' })).length > listensBefore,
    { timeoutMs: 5000, what: 'the home screen listening for phones after the session ended' },
  );
  assert.ok(Date.now() - droppedAt < 3000, 'back on the home screen within about a second');
  await stack.screen.stderr.waitFor(/^\[PlumoReceiver\] Destroyed$/, { from: stderrFrom, timeoutMs: 5000 });
  await stack.screen.stdout.waitFor(/^\[power\] Display sleep allowed \(released assertion \d+\)$/, {
    from: stdoutFrom,
    timeoutMs: 5000,
  });
  assert.equal(await stack.screenSaver.activeInhibitors(), 0, 'no inhibition is held on the pairing screen');

  // The phone is still there: the pairing screen hears of it again and casts.
  await stack.screen.stdout.waitFor(/^\[webrtc:primary\] create_offer called$/, { from: stdoutFrom, timeoutMs: 30000 });
  await waitForPicture(stack.shots, 'cast-again', fittedRect(WHOLE_SCREEN, PICTURE, 0));
});
