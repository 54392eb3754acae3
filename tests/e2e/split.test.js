// Two phones sharing the screen: the primary phone asks for the split layout,
// the second pane shows a QR code, a second phone pairs and both pictures
// show side by side, stacked when the primary phone turns to landscape; when
// the second phone leaves, its pane shows the QR code again.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fittedRect, waitForPicture } from './picture.js';
import { waitForQr } from './qr.js';
import { SCREEN_SIZE, startStack, waitForPairingScreen } from './stack.js';

const PICTURE = { width: 1280, height: 720 };
const HALF = SCREEN_SIZE.width / 2;
const LEFT_PANE = { x: 0, y: 0, width: HALF, height: SCREEN_SIZE.height };
const RIGHT_PANE = { x: HALF, y: 0, width: HALF, height: SCREEN_SIZE.height };
const TOP_PANE = { x: 0, y: 0, width: SCREEN_SIZE.width, height: SCREEN_SIZE.height / 2 };
const BOTTOM_PANE = { x: 0, y: SCREEN_SIZE.height / 2, width: SCREEN_SIZE.width, height: SCREEN_SIZE.height / 2 };

let stack;
let primary;
let secondary;

before(async () => {
  stack = await startStack({ name: 'split' });
  await waitForPairingScreen(stack);
  primary = await stack.phones.addPhone({ privateIP: '192.168.1.20', role: 'primary' });
  await waitForPicture(stack.shots, 'primary-alone', fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, PICTURE, 0));
});
after(async () => {
  await stack?.close();
});

test('the split layout shows the primary picture beside a pairing QR code', async () => {
  await primary.setState({ layoutType: 'splitscreen' });
  await waitForPicture(stack.shots, 'primary-left', fittedRect(LEFT_PANE, PICTURE, 0));
  assert.match(await waitForQr(stack.shots, 'qr-right', RIGHT_PANE), /^https:\/\/127\.0\.0\.1:47443\/pair\/\S+$/);
});

test('a second phone pairs and both pictures show side by side', async () => {
  secondary = await stack.phones.addPhone({ privateIP: '192.168.1.21', role: 'secondary' });
  await stack.screen.stdout.waitFor(/^\[webrtc:secondary\] create_offer called$/, { timeoutMs: 30000 });
  await waitForPicture(stack.shots, 'secondary-right', fittedRect(RIGHT_PANE, PICTURE, 0));
  await waitForPicture(stack.shots, 'primary-still-left', fittedRect(LEFT_PANE, PICTURE, 0));
});

test('the panes stack, primary on top, when the primary phone is in landscape', async () => {
  await primary.setState({ layoutType: 'splitscreen', orientation: 'landscapeLeft' });
  await waitForPicture(stack.shots, 'primary-top', fittedRect(TOP_PANE, PICTURE, 90), 90);
  await waitForPicture(stack.shots, 'secondary-bottom', fittedRect(BOTTOM_PANE, PICTURE, 0));
});

test('when the second phone leaves, its pane shows the QR code again', async () => {
  await secondary.close();
  stack.phones.phones.delete('192.168.1.21');
  assert.match(await waitForQr(stack.shots, 'qr-back', RIGHT_PANE), /^https:\/\/127\.0\.0\.1:47443\/pair\/\S+$/);
  await waitForPicture(stack.shots, 'primary-left-again', fittedRect(LEFT_PANE, PICTURE, 90), 90);
});
