// The soak run's arithmetic: from what was sampled every 10 s, the receiver's
// log lines and the frames seen on the screen, a row per minute and a verdict
// per limit. The latency line gives jitter-buffer delays averaged over the
// whole connection and printed to a tenth of a millisecond, which hide a late
// rise after an hour; the delay of each stretch between two lines comes from
// the totals line printed beside it instead (the delay summed over the frames
// that left the buffer, and their count, at full precision).
import { percentile } from '../glass/glass-figures.js';
import { fixed, toMarkdownTable, mb } from '../markdown-table.js';

export const LIMITS = {
  memoryGrowthKb: 5 * 1024, // of plumo-tv and its web processes, after the first minute
  stallMs: 1000,
  jitterBufferRiseMs: 5, // median of the last minute over the first
};
const MINUTE_MS = 60000;

const LATENCY =
  /^\[PlumoReceiver\]\[latency\] audioJB=(-?[\d.]+)ms videoJB=(-?[\d.]+)ms .*avSkew\(video-audio\)=(\S+)ms$/;
const TOTALS = /^\[PlumoReceiver\]\[latency\] jitter-buffer totals: audioJB=(\S+) videoJB=(\S+)$/;
const FRAME_COUNT = /^\[PlumoVideoLayer\] displayFrame #(\d+) /;

/** The figures of one latency line ({audioJbMs, videoJbMs, avSkewMs}; -1 or null while unknown), or undefined. */
export function parseLatencyLine(line) {
  const match = LATENCY.exec(line);
  if (!match) return undefined;
  const skew = Number(match[3]);
  return { audioJbMs: Number(match[1]), videoJbMs: Number(match[2]), avSkewMs: Number.isFinite(skew) ? skew : null };
}

/** One stream's "<seconds>s/<count>" as {delayS, count}, or null for "n/a". */
function parseTotals(text) {
  const match = /^([\d.]+)s\/(\d+)$/.exec(text);
  return match ? { delayS: Number(match[1]), count: Number(match[2]) } : null;
}

/** The figures of one totals line ({audio, video}: each {delayS, count} or null while unknown), or undefined. */
export function parseTotalsLine(line) {
  const match = TOTALS.exec(line);
  return match ? { audio: parseTotals(match[1]), video: parseTotals(match[2]) } : undefined;
}

/** The frame count of a layer's frame line, or undefined. */
export function parseFrameCount(line) {
  const match = FRAME_COUNT.exec(line);
  return match ? Number(match[1]) : undefined;
}

/** The count at time t from points [{atMs, count}] in time order: interpolated, extrapolated past the last. */
export function countAt(points, t) {
  if (points.length === 0 || t < points[0].atMs) return 0;
  const after = points.findIndex((point) => point.atMs > t);
  const [a, b] = after === -1 ? points.slice(-2) : [points[after - 1], points[after]];
  if (b === undefined || b.atMs === a.atMs) return a.count;
  return a.count + ((b.count - a.count) * (t - a.atMs)) / (b.atMs - a.atMs);
}

/**
 * The mean video jitter-buffer delay of the frames that left the buffer between each pair of
 * consecutive totals readings [{atMs, video: {delayS, count} or null}]. Answers [{atMs (the later
 * reading), videoJbMs}], none for a stretch in which no frame left the buffer.
 */
export function stretchJitterDelays(totals) {
  const known = totals.filter((reading) => reading.video);
  const delays = [];
  for (let i = 1; i < known.length; i++) {
    const [before, after] = [known[i - 1].video, known[i].video];
    const frames = after.count - before.count;
    if (frames < 1) continue;
    delays.push({ atMs: known[i].atMs, videoJbMs: ((after.delayS - before.delayS) * 1000) / frames });
  }
  return delays;
}

/** The value of the sender's counter [{atMs, framesSent}] last read at or before t. */
function sentBy(polls, t) {
  return polls.findLast((poll) => poll.atMs <= t)?.framesSent ?? 0;
}

/**
 * Every time the screen showed no new frame for longer than limitMs, from the first showings
 * [{shownMs, frame}], with what the phone sent meanwhile (polls [{atMs, framesSent}]).
 * Answers [{fromMs, ms, framesSkipped, framesSentMeanwhile}].
 */
export function freezes(shown, polls, limitMs) {
  const found = [];
  for (let i = 1; i < shown.length; i++) {
    const [from, to] = [shown[i - 1], shown[i]];
    const ms = to.shownMs - from.shownMs;
    if (ms <= limitMs) continue;
    found.push({
      fromMs: from.shownMs,
      ms,
      framesSkipped: to.frame - from.frame - 1,
      framesSentMeanwhile: sentBy(polls, to.shownMs) - sentBy(polls, from.shownMs),
    });
  }
  return found;
}

// A freeze during which the phone itself sent under this rate was the phone's
// (its browser starved of CPU), not the screen's.
const PHONE_STALL_FPS = 5;
const phoneStalled = (freeze) => (freeze.framesSentMeanwhile * 1000) / freeze.ms < PHONE_STALL_FPS;

const median = (values) => percentile(values, 50);
const inMinute = (startMs, minute) => (item) =>
  item.atMs >= startMs + minute * MINUTE_MS && item.atMs < startMs + (minute + 1) * MINUTE_MS;

/**
 * run: {startMs, endMs, samples [{atMs, rssKb, descriptors, threads, treeRssKb, framesSent, load}],
 * polls [{atMs, framesSent}], shown (first showings [{shownMs, frame, stampMs}]),
 * latency [{atMs, audioJbMs, videoJbMs, avSkewMs}], jitterTotals [{atMs, audio, video}] (parseTotalsLine),
 * frameCounts [{atMs, count}], sessions}.
 * Answers {minutes (a row each), verdicts [{limit, value, passed}], passed}.
 */
export function soakSummary(run) {
  const minuteCount = Math.floor((run.endMs - run.startMs) / MINUTE_MS);
  const stretches = stretchJitterDelays(run.jitterTotals);
  const allFreezes = freezes(run.shown, run.polls, 0);
  const minutes = [];
  for (let minute = 0; minute < minuteCount; minute++) {
    const within = inMinute(run.startMs, minute);
    const samples = run.samples.filter(within);
    const last = samples.at(-1) ?? {};
    const [fromMs, toMs] = [run.startMs + minute * MINUTE_MS, run.startMs + (minute + 1) * MINUTE_MS];
    const showings = run.shown.filter((s) => s.shownMs >= fromMs && s.shownMs < toMs);
    const gaps = allFreezes.filter((f) => f.fromMs >= fromMs && f.fromMs < toMs).map((f) => f.ms);
    minutes.push({
      minute: minute + 1,
      rssKb: last.rssKb,
      treeRssKb: last.treeRssKb,
      descriptors: last.descriptors,
      threads: last.threads,
      framesSent: sentBy(run.polls, toMs) - sentBy(run.polls, fromMs),
      framesDecoded: Math.round(countAt(run.frameCounts, toMs) - countAt(run.frameCounts, fromMs)),
      framesShown: showings.length,
      longestFreezeMs: Math.max(0, ...gaps),
      latencyMs: median(showings.map((s) => s.shownMs - s.stampMs)),
      videoJbMs: median(stretches.filter(within).map((s) => s.videoJbMs)),
      avSkewMs: median(run.latency.filter(within).flatMap((l) => (l.avSkewMs === null ? [] : [l.avSkewMs]))),
      load: median(samples.map((s) => s.load)),
    });
  }
  return { minutes, ...soakVerdicts(run, minutes, stretches) };
}

/**
 * How much samples[key] grew from the first sample to the last along the least-squares line
 * through all of them. Resident memory swings by whole picture buffers (8 MB for a full-screen
 * one) as they are taken and given back; a leak moves the line, a swing does not.
 */
export function fittedGrowth(samples, key) {
  const n = samples.length;
  if (n < 2) return 0;
  const meanT = samples.reduce((sum, s) => sum + s.atMs, 0) / n;
  const meanV = samples.reduce((sum, s) => sum + s[key], 0) / n;
  let covariance = 0;
  let variance = 0;
  for (const s of samples) {
    covariance += (s.atMs - meanT) * (s[key] - meanV);
    variance += (s.atMs - meanT) ** 2;
  }
  return (covariance / variance) * (samples[n - 1].atMs - samples[0].atMs);
}

function soakVerdicts(run, minutes, stretches) {
  if (minutes.length < 2) {
    return {
      verdicts: [{ limit: 'a run of two minutes or more', value: `${minutes.length} min`, passed: false }],
      passed: false,
    };
  }
  const lastMinute = inMinute(run.startMs, minutes.length - 1);
  const afterFirstMinute = run.samples.filter((s) => s.atMs >= run.startMs + MINUTE_MS);
  const settled = afterFirstMinute[0];
  const lastSamples = run.samples.filter(lastMinute);
  const growth = (key, pick) => pick(lastSamples.map((s) => s[key])) - settled[key];
  // The whole tree: the web process holds the page, its script and its images.
  const memoryGrowthKb = fittedGrowth(afterFirstMinute, 'treeRssKb');
  const stalls = freezes(run.shown, run.polls, LIMITS.stallMs);
  const longest = stalls.reduce((a, b) => (b.ms > a.ms ? b : a), { ms: 0 });
  const jbRise =
    median(stretches.filter(lastMinute).map((s) => s.videoJbMs)) -
    median(stretches.filter(inMinute(run.startMs, 0)).map((s) => s.videoJbMs));
  const stallCause =
    stalls.length === 0
      ? ''
      : ` (${stalls.length} over ${LIMITS.stallMs} ms; the longest skipped ${longest.framesSkipped} frames ` +
        `while the phone sent ${longest.framesSentMeanwhile}: ${
          phoneStalled(longest) ? 'the phone had stopped sending' : 'the screen stopped showing'
        })`;
  const verdicts = [
    {
      limit: `resident memory growth of the process tree after the first minute (fitted line) <= ${LIMITS.memoryGrowthKb / 1024} MB`,
      value: `${(memoryGrowthKb / 1024).toFixed(1)} MB (plumo-tv itself ${(fittedGrowth(afterFirstMinute, 'rssKb') / 1024).toFixed(1)} MB)`,
      passed: memoryGrowthKb <= LIMITS.memoryGrowthKb,
    },
    {
      limit: `no stall over ${LIMITS.stallMs} ms`,
      value: `longest ${Math.round(Math.max(0, ...minutes.map((m) => m.longestFreezeMs)))} ms${stallCause}`,
      passed: stalls.length === 0,
    },
    // Counts that stay up through the whole last minute grew; a passing worker thread does not.
    ...['descriptors', 'threads'].map((key) => {
      const value = growth(key, (values) => Math.min(...values));
      return {
        limit: `no growth in ${key} after the first minute`,
        value: `${value >= 0 ? '+' : ''}${value}`,
        passed: value <= 0,
      };
    }),
    {
      limit: `median video jitter-buffer delay of the last minute <= the first's + ${LIMITS.jitterBufferRiseMs} ms`,
      value: Number.isFinite(jbRise) ? `${jbRise >= 0 ? '+' : ''}${jbRise.toFixed(1)} ms` : 'not measured',
      passed: jbRise <= LIMITS.jitterBufferRiseMs,
    },
    { limit: 'one session throughout', value: `${run.sessions}`, passed: run.sessions === 1 },
  ];
  return { verdicts, passed: verdicts.every((verdict) => verdict.passed) };
}

/** The summary as markdown: the minutes' table, then the limits' table. */
export function soakTables({ minutes, verdicts }) {
  const perMinute = toMarkdownTable(
    [
      'minute',
      'RSS MB',
      'tree RSS MB',
      'fds',
      'threads',
      'sent',
      'decoded',
      'shown',
      'longest freeze ms',
      'glass p50 ms',
      'video JB ms',
      'avSkew ms',
      'load',
    ],
    minutes.map((m) => [
      m.minute,
      mb(m.rssKb),
      mb(m.treeRssKb),
      m.descriptors,
      m.threads,
      m.framesSent,
      m.framesDecoded,
      m.framesShown,
      Math.round(m.longestFreezeMs),
      fixed(1)(m.latencyMs),
      fixed(1)(m.videoJbMs),
      fixed(0)(m.avSkewMs),
      fixed(2)(m.load),
    ]),
  );
  const limits = toMarkdownTable(
    ['limit', 'measured', 'verdict'],
    verdicts.map((v) => [v.limit, v.value, v.passed ? 'pass' : 'FAIL']),
  );
  return `${perMinute}\n\n${limits}`;
}
