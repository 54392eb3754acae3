// Test helper: reads the QR code back from the symbol as the page draws it
// (an SVG whose dark path is made of one-module-high runs), by painting the
// modules into a bitmap with a quiet zone and decoding it with jsQR.
import jsQR from "jsqr";

const MODULE_PIXELS = 8;
const QUIET_ZONE_MODULES = 4;

/** The decoded text, or null when the symbol does not decode. */
export function decodeQrSvg(svgMarkup: string): string | null {
  const viewBox = /viewBox="0 0 (\d+) (\d+)"/.exec(svgMarkup);
  const darkPath = /<path fill="#000000" d="([^"]+)"/.exec(svgMarkup);
  if (!viewBox || !darkPath) return null;
  const modules = Number(viewBox[1]);
  const side = (modules + 2 * QUIET_ZONE_MODULES) * MODULE_PIXELS;
  const pixels = new Uint8ClampedArray(side * side * 4).fill(255);
  for (const run of darkPath[1].matchAll(/M(\d+)[ ,](\d+)\s*h(\d+)/g)) {
    const [x, y, length] = run.slice(1).map(Number);
    for (let module = x; module < x + length; module++) paintModule(pixels, side, module, y);
  }
  return jsQR(pixels, side, side)?.data ?? null;
}

function paintModule(pixels: Uint8ClampedArray, side: number, moduleX: number, moduleY: number): void {
  const left = (moduleX + QUIET_ZONE_MODULES) * MODULE_PIXELS;
  const top = (moduleY + QUIET_ZONE_MODULES) * MODULE_PIXELS;
  for (let y = top; y < top + MODULE_PIXELS; y++) {
    for (let x = left; x < left + MODULE_PIXELS; x++) {
      const offset = (y * side + x) * 4;
      pixels[offset] = pixels[offset + 1] = pixels[offset + 2] = 0;
    }
  }
}
