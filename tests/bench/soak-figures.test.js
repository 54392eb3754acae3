// The soak benchmark's arithmetic: the jitter-buffer delay of each stretch
// recovered from connection-long averages, freezes and who caused them, and
// the limits that fail a run (a lasting rise fails, a passing one does not).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { countAt, freezes, parseLatencyLine, soakSummary, stretchJitterDelays } from '../../bench/soak/soak-figures.js';

test('the latency line and its unknown figures read back', () => {
  const cases = [
    {
      line: '[PlumoReceiver][latency] audioJB=41.5ms videoJB=12.0ms (audio-video=29.5ms) avSkew(video-audio)=-3ms',
      expected: { audioJbMs: 41.5, videoJbMs: 12, avSkewMs: -3 },
    },
    {
      line: '[PlumoReceiver][latency] audioJB=-1.0ms videoJB=-1.0ms (audio-video=n/ams) avSkew(video-audio)=n/ams',
      expected: { audioJbMs: -1, videoJbMs: -1, avSkewMs: null },
    },
    { line: '[PlumoReceiver][latency] stats logging started', expected: undefined },
  ];
  for (const { line, expected } of cases) assert.deepEqual(parseLatencyLine(line), expected);
});

test('frame counts interpolate between lines and extrapolate past the last', () => {
  const points = [
    { atMs: 1000, count: 1 },
    { atMs: 11000, count: 301 },
    { atMs: 21000, count: 601 },
  ];
  const cases = [
    { t: 500, expected: 0 },
    { t: 6000, expected: 151 },
    { t: 21000, expected: 601 },
    { t: 26000, expected: 751 },
  ];
  for (const { t, expected } of cases) assert.equal(countAt(points, t), expected);
});

// 30 frames a second from t = 0, each stretch of 10 s with its own delay;
// the log line carries the average since the start, as plumo-tv prints it.
function connectionAverages(stretchDelaysMs) {
  const frameCounts = [];
  for (let count = 300; count <= 300 * stretchDelaysMs.length; count += 300) {
    frameCounts.push({ atMs: (count / 30) * 1000, count });
  }
  let total = 0;
  const readings = stretchDelaysMs.map((delay, i) => {
    total += delay * 300;
    return { atMs: (i + 1) * 10000, videoJbMs: total / ((i + 1) * 300) };
  });
  return { frameCounts: [{ atMs: 0, count: 0 }, ...frameCounts], readings };
}

test("each stretch's delay comes back from the connection-long averages", () => {
  const { readings, frameCounts } = connectionAverages([20, 20, 20, 35, 50]);
  const delays = stretchJitterDelays([{ atMs: 5000, videoJbMs: -1 }, ...readings], frameCounts);
  assert.deepEqual(
    delays.map((d) => Math.round(d.videoJbMs * 1000) / 1000),
    [20, 20, 35, 50],
  );
});

test('a freeze is any gap between new frames over the limit, with what the phone sent meanwhile', () => {
  const shown = [
    { shownMs: 1000, frame: 30 },
    { shownMs: 1033, frame: 31 },
    { shownMs: 2600, frame: 78 }, // the screen held frame 31 while the phone went on
    { shownMs: 2633, frame: 79 },
    { shownMs: 4300, frame: 80 }, // the phone stopped after frame 81
  ];
  const polls = [];
  for (let atMs = 0; atMs <= 4400; atMs += 100) polls.push({ atMs, framesSent: Math.min(81, Math.floor(atMs * 0.03)) });
  assert.deepEqual(freezes(shown, polls, 1000), [
    { fromMs: 1033, ms: 1567, framesSkipped: 46, framesSentMeanwhile: 48 },
    { fromMs: 2633, ms: 1667, framesSkipped: 0, framesSentMeanwhile: 3 },
  ]);
});

// Three minutes of a steady run, with `change` applied to each 10 s sample.
function steadyRun(change = () => ({})) {
  const startMs = 0;
  const samples = [];
  for (let atMs = 0; atMs < 180000; atMs += 10000) {
    samples.push({ atMs, rssKb: 200000, treeRssKb: 500000, descriptors: 60, threads: 40, load: 1, ...change(atMs) });
  }
  const shown = [];
  for (let frame = 0; frame < 180 * 30; frame++)
    shown.push({ shownMs: (frame * 1000) / 30, frame, stampMs: (frame * 1000) / 30 - 50 });
  const { readings, frameCounts } = connectionAverages(Array(18).fill(20));
  return {
    startMs,
    endMs: 180000,
    samples,
    polls: samples.map((s) => ({ atMs: s.atMs, framesSent: (s.atMs / 1000) * 30 })),
    shown,
    latency: readings.map((r) => ({ ...r, audioJbMs: 40, avSkewMs: 0 })),
    frameCounts,
    sessions: 1,
  };
}

const failed = (run) =>
  soakSummary(run)
    .verdicts.filter((v) => !v.passed)
    .map((v) => v.limit.split(' ').slice(0, 4).join(' '));

test('a steady run passes; a lasting rise past a limit fails it, a passing one does not', () => {
  const mb = 1024;
  const cases = [
    { what: 'steady', run: steadyRun(), expected: [] },
    {
      what: 'memory up 4 MB in the first minute, then flat',
      run: steadyRun((t) => ({ rssKb: 200000 + (t < 60000 ? (t / 60000) * 4 * mb : 4 * mb) })),
      expected: [],
    },
    {
      what: 'memory up 6 MB after the first minute',
      run: steadyRun((t) => ({ rssKb: 200000 + (t >= 120000 ? 6 * mb : 0) })),
      expected: ['resident memory growth after'],
    },
    {
      what: 'memory swinging by a whole picture buffer, with no trend',
      run: steadyRun((t) => ({ rssKb: 200000 + ((t / 10000) % 3 === 1 ? 8 * mb : 0) - (t === 60000 ? 8 * mb : 0) })),
      expected: [],
    },
    {
      what: 'memory creeping 3 MB a minute',
      run: steadyRun((t) => ({ rssKb: 200000 + (t / 60000) * 3 * mb })),
      expected: ['resident memory growth after'],
    },
    { what: 'one passing descriptor', run: steadyRun((t) => ({ descriptors: t === 150000 ? 61 : 60 })), expected: [] },
    {
      what: 'a descriptor kept',
      run: steadyRun((t) => ({ descriptors: t >= 90000 ? 61 : 60 })),
      expected: ['no growth in descriptors'],
    },
    {
      what: 'a thread kept',
      run: steadyRun((t) => ({ threads: t >= 90000 ? 41 : 40 })),
      expected: ['no growth in threads'],
    },
  ];
  for (const { what, run, expected } of cases) assert.deepEqual(failed(run), expected, what);
});

test('a stall, a rising jitter buffer and a second session each fail the run; skipped frames do not', () => {
  const stalled = steadyRun();
  stalled.shown = stalled.shown.filter((s) => s.shownMs < 100000 || s.shownMs > 101500);
  const withDelays = (delays) => {
    const run = steadyRun();
    run.latency = connectionAverages(delays).readings.map((r) => ({ ...r, audioJbMs: 40, avSkewMs: 0 }));
    return run;
  };
  const rising = withDelays([...Array(12).fill(20), ...Array(6).fill(30)]);
  // The delay crept to 2 s at 100 s and the latency guard dropped frames:
  // they left the jitter buffer but were never drawn, so the layer's count
  // falls behind for good while the delay is back to its steady level.
  const skipped = withDelays([...Array(9).fill(20), 2000, ...Array(8).fill(20)]);
  skipped.frameCounts = skipped.frameCounts.map((c) => (c.atMs >= 100000 ? { ...c, count: c.count - 400 } : c));
  const restarted = { ...steadyRun(), sessions: 2 };
  const cases = [
    { run: stalled, expected: ['no stall over 1000'] },
    { run: rising, expected: ['median video jitter-buffer delay'] },
    { run: skipped, expected: [] },
    { run: restarted, expected: ['one session throughout'] },
  ];
  for (const { run, expected } of cases) assert.deepEqual(failed(run), expected);
});

test('a run shorter than two minutes has no reference and fails', () => {
  const run = { ...steadyRun(), endMs: 90000 };
  assert.equal(soakSummary(run).passed, false);
});
