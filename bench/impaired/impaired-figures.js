// The impaired-network run's arithmetic: for each phase (clean, loss, jitter,
// blackout), how many of the frames sent showed on the screen, against the
// clean phase of the same run, the longest the picture stood still, how the
// receiver asked for repairs, how late the frames showed (glass to glass:
// from the phone's stamp to the screen), how the phone's estimate of the
// bandwidth moved, and after a blackout how soon the picture came back and
// moved smoothly again; whether each phase met its limit, and the figures of
// several rounds side by side.
import { percentile } from '../glass/glass-figures.js';
import { fixed, toMarkdownTable } from '../markdown-table.js';

// The picture moves smoothly again once no frame waits longer than this...
const SMOOTH_GAP_MS = 200;
// ...for this long.
const SMOOTH_SPAN_MS = 1000;
// Between phases the phone's bandwidth estimate counts as recovered once it is back to this share of the
// reference (its first known estimate, before the first phase).
const SETTLED_SHARE = 2 / 3;
// What each impaired phase must achieve; the clean phase is the reference and has none.
const LIMITS = {
  loss: [{ what: 'shown / sent', of: (p) => p.shownPerSent, atLeast: 0.99 }],
  jitter: [
    { what: 'shown / sent', of: (p) => p.shownPerSent, atLeast: 0.95 },
    { what: 'longest freeze ms', of: (p) => p.longestFreezeMs, atMost: 300 },
  ],
  blackout: [{ what: 'picture back after ms', of: (p) => p.firstFrameMs, atMost: 1500 }],
};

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
 * Whether a phase's figures (phaseFigures) meet its limits: 'pass', 'fail: ' and what missed, or '-' for a
 * phase without limits. A figure that is missing (a picture that never came back) misses its limit.
 */
export function phaseVerdict(phase) {
  const limits = LIMITS[phase.name];
  if (!limits || !phase.measurable) return '-';
  const missed = limits.flatMap(({ what, of, atLeast, atMost }) => {
    const value = of(phase);
    const rounded = Number.isFinite(value) ? Math.round(value * 1000) / 1000 : 'none';
    if (atLeast !== undefined && !(value >= atLeast)) return [`${what} ${rounded} < ${atLeast}`];
    if (atMost !== undefined && !(Number.isFinite(value) && value <= atMost)) return [`${what} ${rounded} > ${atMost}`];
    return [];
  });
  return missed.length === 0 ? 'pass' : `fail: ${missed.join(', ')}`;
}

/**
 * phase: {name, fromMs, toMs, impairedToMs, measurable (or a reason why not), phoneBefore,
 * phoneAfter (the phone's video statistics), lowestBitrate (the phone's lowest bandwidth estimate read
 * within the phase, bit/s), watchdogRequests, latencyCatchUps, requestsHeldBack (the key-frame requests
 * the receiver held back; each null where the receiver has no such counts), droppedPackets,
 * delayedPackets, delayerLostPackets (null where the run did not count them)}; shown: the run's first
 * showings [{shownMs, stampMs}].
 */
export function phaseFigures(phase, shown) {
  if (!phase.measurable) return { name: phase.name, measurable: false, reason: phase.reason };
  const delta = (key) => (phase.phoneAfter?.[key] ?? 0) - (phase.phoneBefore?.[key] ?? 0);
  const framesSent = delta('framesSent');
  const within = shown.filter((s) => s.shownMs >= phase.fromMs && s.shownMs < phase.toMs);
  const latencyMs = within.map((s) => s.shownMs - s.stampMs);
  const framesShown = within.length;
  const keyFrameRequests = delta('keyFrameRequests');
  const keyFramesEncoded = delta('keyFramesEncoded');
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
    keyFrameRequests,
    plis: delta('pliCount'),
    firs: delta('firCount'),
    keyFramesEncoded,
    keyFramesPerRequest: keyFrameRequests > 0 ? keyFramesEncoded / keyFrameRequests : NaN,
    watchdogRequests: phase.watchdogRequests,
    requestsHeldBack: phase.requestsHeldBack ?? null,
    latencyCatchUps: phase.latencyCatchUps,
    droppedPackets: phase.droppedPackets,
    delayedPackets: phase.delayedPackets,
    delayerLostPackets: phase.delayerLostPackets ?? null,
    latencyMedianMs: percentile(latencyMs, 50),
    latency95Ms: percentile(latencyMs, 95),
    bitrateBefore: phase.phoneBefore?.availableOutgoingBitrate ?? null,
    bitrateAfter: phase.phoneAfter?.availableOutgoingBitrate ?? null,
    lowestBitrate: phase.lowestBitrate ?? null,
    ...(phase.impairedToMs === undefined ? {} : recovery(shown, phase.impairedToMs)),
  };
}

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
    'UDP packets the delayer lost',
    'frames sent',
    'shown',
    'shown / sent',
    'shown / sent vs clean',
    'longest freeze ms',
    'NACKs',
    'packets resent',
    'key-frame requests (phone)',
    'PLIs (phone)',
    'FIRs (phone)',
    'key frames encoded (phone)',
    'key frames encoded per request',
    'key-frame requests (watchdog)',
    'key-frame requests held back (receiver)',
    'glass to glass ms (median)',
    'glass to glass ms (95th)',
    'latency catch-ups',
    'first frame after ms',
    'smooth again after ms',
    'bandwidth estimate Mbit/s (start)',
    'bandwidth estimate Mbit/s (end)',
    'bandwidth estimate Mbit/s (lowest)',
    'verdict',
  ];
  const rows = phases.map((p) =>
    p.measurable
      ? [
          p.name,
          fixed(0)(p.seconds),
          p.droppedPackets,
          p.delayedPackets,
          count(p.delayerLostPackets),
          p.framesSent,
          p.framesShown,
          fixed(3)(p.shownPerSent),
          reference ? fixed(2)(p.shownPerSent / reference.shownPerSent) : '-',
          ms(p.longestFreezeMs),
          p.nacks,
          p.retransmitted,
          p.keyFrameRequests,
          p.plis,
          p.firs,
          p.keyFramesEncoded,
          fixed(2)(p.keyFramesPerRequest),
          count(p.watchdogRequests),
          count(p.requestsHeldBack),
          fixed(0)(p.latencyMedianMs),
          fixed(0)(p.latency95Ms),
          count(p.latencyCatchUps),
          ms(p.firstFrameMs),
          ms(p.smoothMs),
          mbits(p.bitrateBefore),
          mbits(p.bitrateAfter),
          mbits(p.lowestBitrate),
          phaseVerdict(p),
        ]
      : [p.name, `not measured: ${p.reason}`, ...header.slice(2).map(() => '')],
  );
  return toMarkdownTable(header, rows);
}

const median = (values) => percentile(values, 50);
const lowest = (values) => (values.length > 0 ? Math.min(...values) : NaN);
const highest = (values) => (values.length > 0 ? Math.max(...values) : NaN);
const total = (values) =>
  values.some((v) => v === null || v === undefined) ? null : values.reduce((a, b) => a + b, 0);

/**
 * Several rounds side by side: runs [{label (the receiver and its settings), figures (phaseFigures of each
 * phase)}], a run per round and label. A row per label and phase, in the order first met: the median and
 * the worst of the rounds, counts added up over them, and how many rounds met the phase's limits.
 */
export function roundsTable(runs) {
  const groups = new Map();
  for (const { label, figures } of runs) {
    for (const phase of figures.filter((p) => p.measurable)) {
      const key = `${label}\u0000${phase.name}`;
      if (!groups.has(key)) groups.set(key, { label, name: phase.name, phases: [] });
      groups.get(key).phases.push(phase);
    }
  }
  const header = [
    'receiver',
    'phase',
    'rounds',
    'shown / sent (median)',
    'shown / sent (lowest)',
    'longest freeze ms (median)',
    'longest freeze ms (longest)',
    'glass to glass ms (median)',
    'picture back after ms (median)',
    'picture back after ms (longest)',
    'key-frame requests (phone)',
    'key frames encoded per request',
    'key-frame requests held back (receiver)',
    'UDP packets the delayer lost',
    'rounds within the limits',
  ];
  const rows = [...groups.values()].map(({ label, name, phases }) => {
    const of = (key) => phases.map((p) => p[key]);
    const known = (key) => of(key).filter(Number.isFinite);
    const requests = total(of('keyFrameRequests'));
    const verdicts = phases.map(phaseVerdict);
    return [
      label,
      name,
      phases.length,
      fixed(3)(median(known('shownPerSent'))),
      fixed(3)(lowest(known('shownPerSent'))),
      fixed(0)(median(known('longestFreezeMs'))),
      fixed(0)(highest(known('longestFreezeMs'))),
      fixed(0)(median(known('latencyMedianMs'))),
      name === 'blackout' ? fixed(0)(median(known('firstFrameMs'))) : '-',
      name === 'blackout'
        ? phases.every((p) => Number.isFinite(p.firstFrameMs))
          ? fixed(0)(highest(known('firstFrameMs')))
          : 'never'
        : '-',
      count(requests),
      requests > 0 ? fixed(2)(total(of('keyFramesEncoded')) / requests) : '-',
      count(total(of('requestsHeldBack'))),
      count(total(of('delayerLostPackets'))),
      verdicts.every((v) => v === '-') ? '-' : `${verdicts.filter((v) => v === 'pass').length} of ${phases.length}`,
    ];
  });
  return toMarkdownTable(header, rows);
}
