// The machine-readable stripe along the top of the phone's test picture: two
// rows of 32 black/white cells, the first carrying the sending time (Unix
// milliseconds, low 32 bits) and the second the frame number, both most
// significant bit first. A test reads it back from a received frame or a
// screenshot to prove which frame is shown and how old it is. Plain module:
// the page draws with it and Node code decodes with it.

export const STRIPE_BITS = 32;
export const STRIPE_ROWS = 2;
/** Share of the picture height the stripe takes, from the top edge. */
export const STRIPE_HEIGHT = 0.08;

const DARK_BELOW = 80;
const LIGHT_ABOVE = 175;

/** The 32 cells of a value, most significant bit first (true = white). */
export function stripeCells(value) {
  const word = value >>> 0;
  return Array.from({ length: STRIPE_BITS }, (_, bit) => ((word >>> (STRIPE_BITS - 1 - bit)) & 1) === 1);
}

/** Centre of a cell in picture coordinates, each in [0, 1] from the top-left corner. */
export function cellCentre(row, bit) {
  return { u: (bit + 0.5) / STRIPE_BITS, v: ((row + 0.5) * STRIPE_HEIGHT) / STRIPE_ROWS };
}

/**
 * Reads the stripe through sample(u, v), which answers the luminance (0-255) at a picture
 * point. Answers {timeLow32, frame}, or null when any cell is neither clearly dark nor light.
 */
export function readStripe(sample) {
  const rows = [];
  for (let row = 0; row < STRIPE_ROWS; row++) {
    let word = 0;
    for (let bit = 0; bit < STRIPE_BITS; bit++) {
      const { u, v } = cellCentre(row, bit);
      const luma = sample(u, v);
      if (luma > DARK_BELOW && luma < LIGHT_ABOVE) return null;
      word = ((word << 1) | (luma >= LIGHT_ABOVE ? 1 : 0)) >>> 0;
    }
    rows.push(word);
  }
  return { timeLow32: rows[0], frame: rows[1] };
}

/** The full Unix time in ms nearest to `now` whose low 32 bits are timeLow32. */
export function fullTime(timeLow32, now = Date.now()) {
  const span = 2 ** 32;
  const base = now - (now % span);
  const candidates = [base - span, base, base + span].map((high) => high + timeLow32);
  return candidates.reduce((best, time) => (Math.abs(time - now) < Math.abs(best - now) ? time : best));
}

/**
 * A sampler over a raw pixel buffer (RGB or RGBA rows) in which the picture is shown inside
 * rect {x, y, width, height}, turned clockwise by rotation degrees (0, 90, 180, 270, or the
 * negative forms). Averages 3x3 pixels around each point.
 */
export function pixelSampler({ pixels, width, channels }, rect, rotation = 0) {
  const turns = ((Math.round(rotation / 90) % 4) + 4) % 4;
  const place = [(u, v) => [u, v], (u, v) => [1 - v, u], (u, v) => [1 - u, 1 - v], (u, v) => [v, 1 - u]][turns];
  return (u, v) => {
    const [px, py] = place(u, v);
    const cx = Math.round(rect.x + px * rect.width);
    const cy = Math.round(rect.y + py * rect.height);
    let sum = 0;
    for (let dy = -1; dy <= 1; dy++) {
      for (let dx = -1; dx <= 1; dx++) {
        const offset = ((cy + dy) * width + (cx + dx)) * channels;
        sum += 0.299 * pixels[offset] + 0.587 * pixels[offset + 1] + 0.114 * pixels[offset + 2];
      }
    }
    return sum / 9;
  };
}
