// The impaired-network run's arithmetic: for each phase (clean, loss, jitter,
// blackout), how many of the frames sent showed on the screen, against the
// clean phase of the same run, the longest the picture stood still, how the
// receiver asked for repairs, how late the frames showed (glass to glass:
// from the phone's stamp to the screen), how the phone's estimate of the
// bandwidth moved, and after a blackout how soon the picture came back and
// moved smoothly again.
import { percentile } from '../glass/glass-figures.js';

// The picture moves smoothly again once no frame waits longer than this...
const SMOOTH_GAP_MS = 200;
// ...for this long.
const SMOOTH_SPAN_MS = 1000;
// Between phases the phone's bandwidth estimate counts as recovered once it is back to this share of the
// reference (its first known estimate, before the first phase).
const SETTLED_SHARE = 2 / 3;

/**
 * Whether the phone's bandwidth estimate (bit/s, null while its statistics have none, as when no
 * candidate pair is connected just after a blackout) is back near the reference estimate (null if
 * none was known yet). An estimate that reads empty is not recovered.
 */
export function bitrateSettled(bitrate, reference) {
  return bitrate !== null && reference !== null && bitrate >= SETTLED_SHARE * reference;
}

/** The longest time in [fromMs, toMs) that the screen showed no new frame, from first showings [{shownMs}]. */
export function longestFreezeMs(shown, fromMs, toMs) {
  const times = [fromMs, ...shown.map((s) => s.shownMs).filter((t) => t > fromMs && t < toMs), toMs];
  const lastBefore = shown.findLast((s) => s.shownMs <= fromMs);
  if (lastBefore) times[0] = lastBefore.shownMs;
  let longest = 0;
  for (let i = 1; i < times.length; i++) longest = Math.max(longest, times[i] - times[i - 1]);
  return longest;
}

/**
 * After afterMs: when the first new frame showed, and when the picture began to move smoothly
 * (a showing from which no frame waited over SMOOTH_GAP_MS for SMOOTH_SPAN_MS); each null if never.
 */
export function recovery(shown, afterMs) {
  const after = shown.filter((s) => s.shownMs >= afterMs);
  const smooth = after.findIndex((start, i) => {
    let previous = start.shownMs;
    for (const next of after.slice(i + 1)) {
      if (next.shownMs - previous > SMOOTH_GAP_MS) return false;
      if (next.shownMs - start.shownMs >= SMOOTH_SPAN_MS) return true;
      previous = next.shownMs;
    }
    return false;
  });
  return {
    firstFrameMs: after.length > 0 ? after[0].shownMs - afterMs : null,
    smoothMs: smooth === -1 ? null : after[smooth].shownMs - afterMs,
  };
}

/**
 * phase: {name, fromMs, toMs, impairedToMs, measurable (or a reason why not), phoneBefore,
 * phoneAfter (the phone's video statistics), lowestBitrate (the phone's lowest bandwidth estimate read
 * within the phase, bit/s), watchdogRequests, latencyCatchUps (null where the receiver has no such
 * counts), droppedPackets, delayedPackets}; shown: the run's first showings [{shownMs, stampMs}].
 */
export function phaseFigures(phase, shown) {
  if (!phase.measurable) return { name: phase.name, measurable: false, reason: phase.reason };
  const delta = (key) => (phase.phoneAfter?.[key] ?? 0) - (phase.phoneBefore?.[key] ?? 0);
  const framesSent = delta('framesSent');
  const within = shown.filter((s) => s.shownMs >= phase.fromMs && s.shownMs < phase.toMs);
  const latencyMs = within.map((s) => s.shownMs - s.stampMs);
  const framesShown = within.length;
  return {
    name: phase.name,
    measurable: true,
    seconds: (phase.toMs - phase.fromMs) / 1000,
    framesSent,
    framesShown,
    shownPerSent: framesSent > 0 ? framesShown / framesSent : NaN,
    longestFreezeMs: longestFreezeMs(shown, phase.fromMs, phase.toMs),
    nacks: delta('nackCount'),
    retransmitted: delta('retransmittedPacketsSent'),
    keyFrameRequests: delta('keyFrameRequests'),
    watchdogRequests: phase.watchdogRequests,
    latencyCatchUps: phase.latencyCatchUps,
    droppedPackets: phase.droppedPackets,
    delayedPackets: phase.delayedPackets,
    latencyMedianMs: percentile(latencyMs, 50),
    latency95Ms: percentile(latencyMs, 95),
    bitrateBefore: phase.phoneBefore?.availableOutgoingBitrate ?? null,
    bitrateAfter: phase.phoneAfter?.availableOutgoingBitrate ?? null,
    lowestBitrate: phase.lowestBitrate ?? null,
    ...(phase.impairedToMs === undefined ? {} : recovery(shown, phase.impairedToMs)),
  };
}

const fixed = (digits) => (value) => (Number.isFinite(value) ? value.toFixed(digits) : '-');
const ms = (value) => (value === null || value === undefined ? '-' : Math.round(value));
const count = (value) => value ?? '-';
const mbits = (value) => (value === null || value === undefined ? '-' : (value / 1e6).toFixed(2));

/** phases: phaseFigures of each phase, in order; the first named "clean" is the reference. Answers markdown. */
export function impairedTable(phases) {
  const reference = phases.find((p) => p.name === 'clean' && p.measurable);
  const header = [
    'phase',
    'seconds',
    'UDP packets dropped',
    'UDP packets delayed',
    'frames sent',
    'shown',
    'shown / sent',
    'shown / sent vs clean',
    'longest freeze ms',
    'NACKs',
    'packets resent',
    'key-frame requests (phone)',
    'key-frame requests (watchdog)',
    'glass to glass ms (median)',
    'glass to glass ms (95th)',
    'latency catch-ups',
    'first frame after ms',
    'smooth again after ms',
    'bandwidth estimate Mbit/s (start)',
    'bandwidth estimate Mbit/s (end)',
    'bandwidth estimate Mbit/s (lowest)',
  ];
  const rows = phases.map((p) =>
    p.measurable
      ? [
          p.name,
          fixed(0)(p.seconds),
          p.droppedPackets,
          p.delayedPackets,
          p.framesSent,
          p.framesShown,
          fixed(3)(p.shownPerSent),
          reference ? fixed(2)(p.shownPerSent / reference.shownPerSent) : '-',
          ms(p.longestFreezeMs),
          p.nacks,
          p.retransmitted,
          p.keyFrameRequests,
          count(p.watchdogRequests),
          fixed(0)(p.latencyMedianMs),
          fixed(0)(p.latency95Ms),
          count(p.latencyCatchUps),
          ms(p.firstFrameMs),
          ms(p.smoothMs),
          mbits(p.bitrateBefore),
          mbits(p.bitrateAfter),
          mbits(p.lowestBitrate),
        ]
      : [p.name, `not measured: ${p.reason}`, ...header.slice(2).map(() => '')],
  );
  return [header, header.map(() => '---'), ...rows].map((cells) => `| ${cells.join(' | ')} |`).join('\n');
}
