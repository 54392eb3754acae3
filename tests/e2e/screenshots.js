// Screenshots of the whole X display, kept as PNG files for people and read
// as raw RGB pixels for the scenarios' checks.
import { execFile } from 'node:child_process';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export class Screenshots {
  #count = 0;

  constructor(display, dir, size) {
    this.display = display;
    this.dir = dir;
    this.size = size;
  }

  /** Takes a screenshot named `label`; resolves with {path, pixels, width, height, channels}. */
  async take(label) {
    this.#count += 1;
    const path = join(this.dir, `${String(this.#count).padStart(2, '0')}-${label}.png`);
    await run('import', ['-display', this.display, '-window', 'root', path]);
    const raw = `${path}.rgb`;
    await run('convert', [path, '-depth', '8', `rgb:${raw}`]);
    const pixels = await readFile(raw);
    await rm(raw);
    return { path, pixels, width: this.size.width, height: this.size.height, channels: 3 };
  }
}

/** How many pixels of a screenshot have an RGB colour that matches. */
export function countPixels(shot, matches) {
  let count = 0;
  for (let offset = 0; offset + 2 < shot.pixels.length; offset += shot.channels) {
    if (matches([shot.pixels[offset], shot.pixels[offset + 1], shot.pixels[offset + 2]])) count += 1;
  }
  return count;
}
