// plumo-tv where the X server cannot read its shared memory (it runs in an
// IPC namespace of its own, as behind a remote X server): the picture must
// still reach the screen, drawn with OpenGL, and the log must say why the
// direct path was not taken. Skipped where namespaces cannot be made.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { fittedRect, waitForPicture } from './picture.js';
import { SCREEN_SIZE, startStack, waitForPairingScreen } from './stack.js';

const PICTURE = { width: 1280, height: 720 };
const WHOLE_SCREEN = { x: 0, y: 0, ...SCREEN_SIZE };
const canUnshare = spawnSync('unshare', ['--ipc', 'true']).status === 0;

let stack;

before(async () => {
  if (canUnshare) stack = await startStack({ name: 'other-ipc-namespace', wrapper: ['unshare', '--ipc'] });
});
after(async () => {
  await stack?.close();
});

const skip = !canUnshare && 'cannot make an IPC namespace here';

test("a phone's picture shows although the X server cannot read plumo-tv's shared memory", { skip }, async () => {
  await waitForPairingScreen(stack);
  const phone = await stack.phones.addPhone({ privateIP: '192.168.1.20', role: 'primary' });
  await phone.waitForStreaming();
  const line = await stack.screen.stderr.waitFor(/^\[PlumoVideoLayer\] Display path: .*$/);
  assert.match(String(line), /Display path: OpenGL \(no direct display: /);
  await waitForPicture(stack.shots, 'streaming', fittedRect(WHOLE_SCREEN, PICTURE, 0));
});
