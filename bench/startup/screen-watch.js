// Watches the X display of one start through screenshots taken back to back,
// and notes when the page's own splash first shows (the backdrop over the
// screen with the mark on it, and the spinner under the mark: only the page
// draws that) and when a pairing QR code first reads. A screenshot is read as
// raw pixels (PPM, no compression), and the QR decoder runs only on
// screenshots with enough white for a QR tile. Each screenshot is still a
// program of its own, and back to back they take most of a core, so the
// caller starts the watch only once the start it measures is well under way.
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { promisify } from 'node:util';

const run = promisify(execFile);
const SPLASH_BACKDROP = [0x1e, 0x3a, 0x2e];
const SPLASH_MARK = [0x00, 0xce, 0x93];
const SAMPLE_STEP = 7; // every 7th pixel is enough to tell what covers the screen
const SPLASH_SHARE = 0.3;
// The mark covers about 1 % of a 1920x1080 screen; a backdrop without it is not the splash.
const MARK_SHARE = 0.004;
// The spinner's row lies between these heights (shares of the screen's height) at 16:9.
const SPINNER_ROWS = [0.58, 0.72];
const SPINNER_SHARE = 0.0008;
const QR_TILE_SHARE = 0.005;

/** The pixels of a binary PPM (P6, 8 bits) as {width, height, rgb}. */
export function parsePpm(buffer) {
  const header = buffer.subarray(0, 64).toString('latin1');
  const match = /^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(header);
  if (!match || match[3] !== '255') throw new Error('not an 8-bit binary PPM');
  return { width: Number(match[1]), height: Number(match[2]), rgb: buffer.subarray(match[0].length) };
}

/**
 * The share of sampled pixels for which matches([r, g, b]) holds, over the
 * columns from fromX on and the rows from fromY up to toY.
 */
export function shareOf({ width, height, rgb }, matches, fromX = 0, fromY = 0, toY = height) {
  let matching = 0;
  let sampled = 0;
  for (let pixel = fromY * width; pixel < toY * width; pixel += SAMPLE_STEP) {
    if (pixel % width < fromX) continue;
    const offset = pixel * 3;
    sampled += 1;
    if (matches(rgb[offset], rgb[offset + 1], rgb[offset + 2])) matching += 1;
  }
  return sampled === 0 ? 0 : matching / sampled;
}

const near = (expected) => (r, g, b) =>
  Math.abs(r - expected[0]) <= 6 && Math.abs(g - expected[1]) <= 6 && Math.abs(b - expected[2]) <= 6;
const isWhite = (r, g, b) => r > 240 && g > 240 && b > 240;
const isSplash = (screen) =>
  shareOf(screen, near(SPLASH_BACKDROP)) >= SPLASH_SHARE && shareOf(screen, near(SPLASH_MARK)) >= MARK_SHARE;
const showsSpinner = (screen) => {
  const [from, to] = SPINNER_ROWS.map((share) => Math.round(share * screen.height));
  return shareOf(screen, near(SPLASH_MARK), 0, from, to) >= SPINNER_SHARE;
};

/**
 * Takes screenshots of display until isQrText(text) holds for a QR code read
 * on screen or stop() is called; resolves with {pageSplashAt, qrAt,
 * screenshots} in Date.now() milliseconds (null for what never showed). A
 * time is when the screenshot that first showed the thing was asked for.
 */
export function watchScreen(display, scratchPath, isQrText) {
  let stopped = false;
  const done = (async () => {
    const seen = { pageSplashAt: null, qrAt: null, screenshots: 0 };
    while (!stopped && seen.qrAt === null) {
      const askedAt = Date.now();
      let screen;
      try {
        const { stdout } = await run('import', ['-display', display, '-window', 'root', '-depth', '8', 'ppm:-'], {
          encoding: 'buffer',
          maxBuffer: 64 * 1024 * 1024,
        });
        screen = parsePpm(stdout);
      } catch {
        continue; // the X server may not take requests yet
      }
      seen.screenshots += 1;
      if (seen.pageSplashAt === null && isSplash(screen) && showsSpinner(screen)) seen.pageSplashAt = askedAt;
      if (shareOf(screen, isWhite, screen.width / 2) < QR_TILE_SHARE) continue;
      await writeFile(scratchPath, `P6\n${screen.width} ${screen.height}\n255\n`);
      await writeFile(scratchPath, screen.rgb, { flag: 'a' });
      const text = await run('zbarimg', ['-q', '--raw', scratchPath]).then(
        ({ stdout }) => stdout.trim(),
        () => '',
      );
      if (isQrText(text)) seen.qrAt = askedAt;
    }
    return seen;
  })();
  return {
    done,
    stop() {
      stopped = true;
      return done;
    },
  };
}
