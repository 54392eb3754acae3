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

/** The RGB colour at (x, y) of a screenshot. */
export function colourAt(shot, x, y) {
  const offset = (y * shot.width + x) * shot.channels;
  return [shot.pixels[offset], shot.pixels[offset + 1], shot.pixels[offset + 2]];
}
