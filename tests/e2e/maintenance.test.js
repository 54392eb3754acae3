// Maintenance reaching its announced time during a cast: the blocked screen
// replaces the stream within a minute and the casting session stops.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { countPixels } from './screenshots.js';
import { fittedRect, waitForPicture } from './picture.js';
import { SCREEN_SIZE, startStack, waitForPairingScreen } from './stack.js';

const PICTURE = { width: 1280, height: 720 };
const MAINTENANCE_IN_MS = 45000;
const MINUTE_TICK_MS = 60000;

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
  await waitForPicture(stack.shots, 'casting-before-maintenance', fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, PICTURE, 0));
  assert.ok(Date.now() < maintenanceAt, 'the cast began before the maintenance time');

  const stderrFrom = stack.screen.stderr.lines.length;
  const stdoutFrom = stack.screen.stdout.lines.length;
  const wait = maintenanceAt - Date.now() + MINUTE_TICK_MS + 5000;
  await stack.screen.stderr.waitFor(/^\[PlumoReceiver\] Destroyed$/, { from: stderrFrom, timeoutMs: wait });
  await stack.screen.stdout.waitFor(/^\[power\] Display sleep allowed/, { from: stdoutFrom, timeoutMs: 5000 });
  assert.ok(Date.now() >= maintenanceAt, 'the session stopped only once maintenance began');

  const shot = await stack.shots.take('blocked');
  const orange = countPixels(shot, ([r, g, b]) => r > 200 && g > 110 && g < 190 && b < 60);
  assert.ok(orange > 500, `the orange wrench of the blocked screen shows (${orange} orange pixels)`);
});
