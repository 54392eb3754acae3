// Maintenance reaching its announced time during a cast: the blocked screen
// replaces the stream within a minute and the casting session stops.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { countPixels, hasHue, waitForShot } from './screenshots.js';
import { SCREEN_SIZE, startStack, waitForPairingScreen } from './stack.js';

const MAINTENANCE_IN_MS = 45000;
const MINUTE_TICK_MS = 60000;
const MIDDLE = {
  x: SCREEN_SIZE.width / 4,
  y: SCREEN_SIZE.height / 4,
  width: SCREEN_SIZE.width / 2,
  height: SCREEN_SIZE.height / 2,
};
/** The wrench's "orange" (255, 165, 0) has a hue of 39 degrees. */
const isOrange = (rgb) => hasHue(rgb, 25, 50);

let stack;
let maintenanceAt;

before(async () => {
  maintenanceAt = Date.now() + MAINTENANCE_IN_MS;
  stack = await startStack({
    name: 'maintenance',
    configRows: [{ name: 'next_maintenance', value: new Date(maintenanceAt).toISOString() }],
  });
});
after(async () => {
  await stack?.close();
});

test('the blocked screen replaces a running cast once maintenance begins', async () => {
  await waitForPairingScreen(stack);
  await stack.phones.addPhone({ privateIP: '192.168.1.20', role: 'primary' });
  // The maintenance banner lies over the top of the picture, where its stripe
  // is, so the cast is seen in the layer's own log line instead.
  await stack.screen.stderr.waitFor(/^\[PlumoVideoLayer\] displayFrame #1 /, { timeoutMs: 40000 });
  await stack.shots.take('casting-before-maintenance');
  assert.ok(Date.now() < maintenanceAt, 'the cast began before the maintenance time');

  const stderrFrom = stack.screen.stderr.lines.length;
  const stdoutFrom = stack.screen.stdout.lines.length;
  const wait = maintenanceAt - Date.now() + MINUTE_TICK_MS + 5000;
  await stack.screen.stderr.waitFor(/^\[PlumoReceiver\] Destroyed$/, { from: stderrFrom, timeoutMs: wait });
  await stack.screen.stdout.waitFor(/^\[power\] Display sleep allowed/, { from: stdoutFrom, timeoutMs: 5000 });
  assert.ok(Date.now() >= maintenanceAt, 'the session stopped only once maintenance began');

  // The wrench pulses down to 70 % opacity: it is told by its hue, in the middle of
  // the screen (away from where the maintenance banner was), in any phase.
  await waitForShot(stack.shots, 'blocked', (shot) => countPixels(shot, isOrange, MIDDLE) > 500, {
    timeoutMs: 10000,
    what: 'orange wrench of the blocked screen',
  });
});
