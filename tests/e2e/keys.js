// Key presses on the X display, as a remote control or keyboard sends them to
// the focused window (XTEST, through xdotool).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Presses and releases `key` (an X keysym name such as "i") on `display`. */
export async function pressKey(display, key) {
  await run('xdotool', ['key', '--clearmodifiers', key], { env: { ...process.env, DISPLAY: display } });
}
