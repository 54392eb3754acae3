// Runs stripe_grabber over the rectangle where a receiver shows the phone's
// picture, and keeps its sightings: when each frame first showed, with the
// time the phone stamped into it.
import { spawn } from 'node:child_process';
import { fullTime } from '../../tools/phone-sim/index.js';
import { ProcessOutput } from '../../tests/e2e/process-output.js';
import { stopProcess } from '../../tests/e2e/stack.js';

const SIGHTING = /^(\d+) (\d+) (\d+)$/;

/** One grabber line as {shownMs, frame, stampMs}, or undefined for any other line. */
export function parseSighting(line) {
  const match = SIGHTING.exec(line);
  if (!match) return undefined;
  const shownMs = Number(match[1]) / 1000;
  return { shownMs, frame: Number(match[2]), stampMs: fullTime(Number(match[3]), shownMs) };
}

/**
 * binary: the stripe_grabber executable; rect {x, y, width, height} on display; periodUs between
 * grabs (the grabber's own default when not given); its output is logged to logPath.
 */
export function startStripeGrabber({ binary, display, rect, periodUs, logPath }) {
  const area = [rect.x, rect.y, rect.width, rect.height].map(Math.round).join(',');
  const period = periodUs === undefined ? [] : ['--period-us', String(periodUs)];
  const child = spawn(binary, ['--display', display, '--rect', area, ...period], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const output = new ProcessOutput(child.stdout, logPath);
  return {
    /** Resolves once a frame has been read on the screen. */
    firstSighting: (timeoutMs) => output.waitFor(SIGHTING, { timeoutMs }),
    /** Every sighting so far, in order. */
    sightings: () => output.lines.map(parseSighting).filter(Boolean),
    /** Resolves with {grabs, seconds} from the grabber's last line once it has stopped. */
    async stop() {
      await stopProcess(child);
      const last = output.matching(/^# grabs/).at(-1) ?? '';
      const [, grabs, seconds] = /^# grabs (\d+) seconds ([\d.]+)$/.exec(last) ?? [];
      return { grabs: Number(grabs ?? 0), seconds: Number(seconds ?? 0) };
    },
  };
}
