// Finds the statistics panel in a screenshot by its labels' light blue,
// which neither the pairing screen nor the phone's test picture uses.
const LABEL_COLOUR = [0x9e, 0xcb, 0xff];
const TOLERANCE = 24;
// A handful of lines of large text: thousands of label pixels; stray
// pixels of a scaled picture that happen to match are a few dozen at most.
const LEAST_LABEL_PIXELS = 400;

/** Whether the panel's labels show in the screenshot's bottom-left quarter, where the panel sits. */
export function statisticsPanelShown(shot) {
  let matching = 0;
  for (let y = Math.floor(shot.height / 2); y < shot.height; y++) {
    for (let x = 0; x < shot.width / 2; x++) {
      const at = (y * shot.width + x) * shot.channels;
      const close = LABEL_COLOUR.every((value, channel) => Math.abs(shot.pixels[at + channel] - value) <= TOLERANCE);
      if (close) matching++;
    }
  }
  return matching >= LEAST_LABEL_PIXELS;
}
