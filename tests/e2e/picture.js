// Where the phone's picture lies on the screen and what it shows: the
// aspect-fitted, turned rectangle of a picture inside a box, and the frame
// number read from the picture's stripe in a screenshot.
import { fullTime, pixelSampler, readStripe } from '../../tools/phone-sim/index.js';
import { waitForShot } from './screenshots.js';

// A stripe counts only when it carries a sending time this recent: a plain
// dark or light area also reads as a stripe, but not with a plausible time.
const PLAUSIBLE_AGE_MS = 60000;

/** The on-screen bounding box of a width x height picture turned by rotation degrees and fitted into box. */
export function fittedRect(box, picture, rotation) {
  const quarterTurn = Math.abs(rotation) % 180 === 90;
  const width = quarterTurn ? picture.height : picture.width;
  const height = quarterTurn ? picture.width : picture.height;
  const scale = Math.min(box.width / width, box.height / height);
  return {
    x: box.x + (box.width - width * scale) / 2,
    y: box.y + (box.height - height * scale) / 2,
    width: width * scale,
    height: height * scale,
  };
}

/** The stripe of the picture shown in rect, turned clockwise by rotation, or null when none reads. */
export function stripeIn(shot, rect, rotation = 0) {
  const stripe = readStripe(pixelSampler(shot, rect, rotation));
  if (!stripe || Math.abs(Date.now() - fullTime(stripe.timeLow32)) > PLAUSIBLE_AGE_MS) return null;
  return stripe;
}

/**
 * Takes screenshots until the picture's stripe reads in rect with the given
 * rotation and passes accept; resolves with the reading and the screenshot.
 */
export async function waitForPicture(shots, label, rect, rotation = 0, timeoutMs = 30000, accept = () => true) {
  const { value: stripe, shot } = await waitForShot(
    shots,
    label,
    (candidate) => {
      const reading = stripeIn(candidate, rect, rotation);
      return reading && accept(reading) ? reading : null;
    },
    { timeoutMs, what: `picture turned by ${rotation} degrees in ${JSON.stringify(rect)}` },
  );
  return { stripe, shot };
}
