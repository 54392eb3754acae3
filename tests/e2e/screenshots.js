// Screenshots of the whole screen (an X display, or a weston output), kept as
// PNG files for people and read as raw RGB pixels for the scenarios' checks.
import { execFile } from 'node:child_process';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { westonScreenshot } from './weston.js';

const run = promisify(execFile);

export class Screenshots {
  #count = 0;

  /** display: an X display name, or the environment of a weston (see weston.js). */
  constructor(display, dir, size) {
    this.display = display;
    this.dir = dir;
    this.size = size;
  }

  /** Takes a screenshot named `label`; resolves with {path, pixels, width, height, channels}. */
  async take(label) {
    this.#count += 1;
    const path = join(this.dir, `${String(this.#count).padStart(2, '0')}-${label}.png`);
    if (typeof this.display === 'string') await run('import', ['-display', this.display, '-window', 'root', path]);
    else await westonScreenshot(this.display, path);
    const raw = `${path}.rgb`;
    await run('convert', [path, '-alpha', 'off', '-depth', '8', `rgb:${raw}`]);
    const pixels = await readFile(raw);
    await rm(raw);
    return { path, pixels, width: this.size.width, height: this.size.height, channels: 3 };
  }
}

/**
 * Takes screenshots until check(shot) resolves truthy, and resolves with
 * {value, shot}. What the screen shows is checked by its content, not at one
 * instant: a busy machine may paint late, and animations pass through dim
 * phases. Throws after timeoutMs, naming the last screenshot.
 */
export async function waitForShot(shots, label, check, { timeoutMs = 30000, what = label } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const shot = await shots.take(label);
    const value = await check(shot);
    if (value) return { value, shot };
    if (Date.now() > deadline) throw new Error(`no ${what} within ${timeoutMs} ms (last: ${shot.path})`);
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
}

/**
 * Whether an RGB colour has a hue within [fromDegrees, toDegrees] and is
 * saturated and bright enough to be seen as that colour. Hue holds through
 * fading and dimming, which a brightness threshold does not.
 */
export function hasHue([r, g, b], fromDegrees, toDegrees) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  if (max < 100 || (max - min) / max < 0.6) return false;
  const delta = max - min;
  let hue;
  if (max === r) hue = ((g - b) / delta) % 6;
  else if (max === g) hue = (b - r) / delta + 2;
  else hue = (r - g) / delta + 4;
  hue = (hue * 60 + 360) % 360;
  return hue >= fromDegrees && hue <= toDegrees;
}

/** How many pixels of a screenshot have an RGB colour that matches. */
export function countPixels(shot, matches, rect = { x: 0, y: 0, width: shot.width, height: shot.height }) {
  let count = 0;
  for (let y = rect.y; y < rect.y + rect.height; y++) {
    for (let x = rect.x; x < rect.x + rect.width; x++) {
      const offset = (y * shot.width + x) * shot.channels;
      if (matches([shot.pixels[offset], shot.pixels[offset + 1], shot.pixels[offset + 2]])) count += 1;
    }
  }
  return count;
}
