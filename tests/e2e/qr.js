// Reads the QR code shown in a part of a screenshot, once or as soon as one shows.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitForShot } from './screenshots.js';

const run = promisify(execFile);

/** The text of the QR code inside rect of the screenshot file, or null when none reads. */
export async function qrTextIn(shotPath, rect) {
  const crop = `${shotPath}.crop.png`;
  await run('convert', [shotPath, '-crop', `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, '+repage', crop]);
  try {
    const { stdout } = await run('zbarimg', ['-q', '--raw', crop]);
    return stdout.trim();
  } catch {
    return null; // zbarimg exits non-zero when it finds no code
  }
}

/** Takes screenshots until a QR code reads inside rect; resolves with its text. */
export async function waitForQr(shots, label, rect, timeoutMs = 30000) {
  const { value } = await waitForShot(shots, label, (shot) => qrTextIn(shot.path, rect), {
    timeoutMs,
    what: `QR code in ${JSON.stringify(rect)}`,
  });
  return value;
}
