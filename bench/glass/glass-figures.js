// The figures of one measured run, from what the grabber saw on the screen
// and what the audio monitor heard: latency percentiles, the share of sent
// frames that showed, and audio against the picture.

// A sighting older than this is a misread, not a frame shown late.
const IMPLAUSIBLE_MS = 5000;
// Beeps are a second apart: an onset belongs to the beep started within this time before it.
export const BEEP_SPACING_MS = 1000;

/** The p-th percentile (0-100) of numbers, interpolated between ranks; NaN when empty. */
export function percentile(values, p) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const rank = (p / 100) * (sorted.length - 1);
  const below = Math.floor(rank);
  const above = Math.min(below + 1, sorted.length - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (rank - below);
}

/**
 * The sightings that show a frame for the first time: a sighting counts only when its frame
 * and stamp move forward from the last one counted, with a plausible latency (a misread can not).
 */
export function firstShowings(sightings) {
  const shown = [];
  let last = { frame: -Infinity, stampMs: -Infinity };
  for (const sighting of sightings) {
    const latency = sighting.shownMs - sighting.stampMs;
    if (sighting.frame <= last.frame || sighting.stampMs < last.stampMs) continue;
    if (latency < 0 || latency >= IMPLAUSIBLE_MS) continue;
    last = sighting;
    shown.push(sighting);
  }
  return shown;
}

/** Glass-to-glass latency of each frame first shown within [fromMs, toMs). */
export function frameLatencies(sightings, { fromMs, toMs }) {
  return firstShowings(sightings)
    .filter((sighting) => sighting.shownMs >= fromMs && sighting.shownMs < toMs)
    .map((sighting) => sighting.shownMs - sighting.stampMs);
}

/** Start-to-hearing time of each beep, matching each onset to the latest beep started before it. */
export function beepLatencies(onsetsMs, beepStartsMs) {
  const starts = [...beepStartsMs].sort((a, b) => a - b);
  const used = new Set();
  const latencies = [];
  for (const onset of onsetsMs) {
    const start = starts.findLast((time) => time <= onset);
    if (start === undefined || onset - start >= BEEP_SPACING_MS || used.has(start)) continue;
    used.add(start);
    latencies.push(onset - start);
  }
  return latencies;
}

/** The figures of one run (latencies in ms, CPU in core-seconds per second). */
export function runFigures({
  frameLatencyMs,
  framesSent,
  framesExpected,
  beepLatencyMs,
  beepsSent,
  audioUnderruns = null,
  cpuSeconds,
  xServerCpuSeconds,
  seconds,
  load,
}) {
  const video = (p) => percentile(frameLatencyMs, p);
  return {
    p50: video(50),
    p95: video(95),
    p99: video(99),
    shownPerSent: framesSent > 0 ? frameLatencyMs.length / framesSent : NaN,
    // The sender's own shortfall (frames it never sent), apart from what the receiver lost.
    sentPerExpected: framesExpected > 0 ? framesSent / framesExpected : NaN,
    audioP50: percentile(beepLatencyMs, 50),
    beepsHeardPerSent: beepsSent > 0 ? beepLatencyMs.length / beepsSent : NaN,
    // Positive: the sound comes after the picture.
    audioMinusVideo: percentile(beepLatencyMs, 50) - video(50),
    // Times the receiver's audio device ran dry; null when the receiver cannot tell.
    audioUnderruns,
    cpu: cpuSeconds / seconds,
    xServerCpu: xServerCpuSeconds / seconds,
    load,
  };
}
