// The soak benchmark's arithmetic: the jitter-buffer delay of each stretch
// from the receiver's totals as it prints them, freezes and who caused them,
// and the limits that fail a run (a lasting rise fails, a passing one does not).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  countAt,
  freezes,
  parseLatencyLine,
  parseTotalsLine,
  soakSummary,
  stretchJitterDelays,
} from '../../bench/soak/soak-figures.js';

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

test('the totals line and its unknown figures read back', () => {
  const cases = [
    {
      line: '[PlumoReceiver][latency] jitter-buffer totals: audioJB=7201.234568s/172800000 videoJB=4320.020500s/216000',
      expected: { audio: { delayS: 7201.234568, count: 172800000 }, video: { delayS: 4320.0205, count: 216000 } },
    },
    {
      line: '[PlumoReceiver][latency] jitter-buffer totals: audioJB=n/a videoJB=0.000000s/0',
      expected: { audio: null, video: { delayS: 0, count: 0 } },
    },
    {
      line: '[PlumoReceiver][latency] audioJB=41.5ms videoJB=12.0ms (audio-video=29.5ms) avSkew(video-audio)=-3ms',
      expected: undefined,
    },
  ];
  for (const { line, expected } of cases) assert.deepEqual(parseTotalsLine(line), expected);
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

// The receiver's totals lines every `everyMs` from t = 0, as plumo-tv prints
// them (seconds to the microsecond) and read back; the frames that left the
// buffer in stretch i took delaysMs[i] each, framesOut(i) of them (30 a second
// by default).
function printedTotals(delaysMs, { everyMs = 10000, framesOut = () => (30 * everyMs) / 1000 } = {}) {
  let [delayS, count] = [0, 0];
  return delaysMs.map((delayMs, i) => {
    const frames = framesOut(i);
    [delayS, count] = [delayS + (delayMs * frames) / 1000, count + frames];
    const line = `[PlumoReceiver][latency] jitter-buffer totals: audioJB=n/a videoJB=${delayS.toFixed(6)}s/${count}`;
    return { atMs: (i + 1) * everyMs, ...parseTotalsLine(line) };
  });
}

test("each stretch's delay comes back from the totals", () => {
  const totals = [{ atMs: 5000, audio: null, video: null }, ...printedTotals([20, 20, 35, 50])];
  assert.deepEqual(
    stretchJitterDelays(totals).map((d) => [d.atMs, Math.round(d.videoJbMs * 1000) / 1000]),
    [
      [20000, 20],
      [30000, 35],
      [40000, 50],
    ],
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

// `minutes` of a steady run (three by default), with `change` applied to each
// 10 s sample and a totals line every 2 s.
function steadyRun(change = () => ({}), minutes = 3) {
  const [startMs, endMs] = [0, minutes * 60000];
  const samples = [];
  for (let atMs = 0; atMs < endMs; atMs += 10000) {
    samples.push({
      atMs,
      rssKb: 200000,
      treeRssKb: 500000,
      descriptors: 60,
      threads: 40,
      load: 1,
      ...change(atMs),
    });
  }
  const shown = [];
  for (let frame = 0; frame < (endMs / 1000) * 30; frame++)
    shown.push({
      shownMs: (frame * 1000) / 30,
      frame,
      stampMs: (frame * 1000) / 30 - 50,
    });
  const jitterTotals = printedTotals(Array(endMs / 2000).fill(20), {
    everyMs: 2000,
  });
  return {
    startMs,
    endMs,
    samples,
    polls: samples.map((s) => ({ atMs: s.atMs, framesSent: (s.atMs / 1000) * 30 })),
    shown,
    latency: jitterTotals.map(({ atMs }) => ({ atMs, videoJbMs: 20, audioJbMs: 40, avSkewMs: 0 })),
    jitterTotals,
    frameCounts: shown.filter((s) => s.frame % 60 === 0).map((s) => ({ atMs: s.shownMs, count: s.frame })),
    sessions: 1,
  };
}

const failed = (run) =>
  soakSummary(run)
    .verdicts.filter((v) => !v.passed)
    .map((v) => v.limit.split(' ').slice(0, 4).join(' '));

test('a steady run passes; a lasting rise past a limit fails it, a passing one does not', () => {
  const mb = 1024;
  // plumo-tv's own growth shows in its tree's too.
  const grown = (kb) => ({ rssKb: 200000 + kb, treeRssKb: 500000 + kb });
  const cases = [
    { what: 'steady', run: steadyRun(), expected: [] },
    {
      what: 'memory up 4 MB in the first minute, then flat',
      run: steadyRun((t) => grown(t < 60000 ? (t / 60000) * 4 * mb : 4 * mb)),
      expected: [],
    },
    {
      what: 'memory up 6 MB after the first minute',
      run: steadyRun((t) => grown(t >= 120000 ? 6 * mb : 0)),
      expected: ['resident memory growth of'],
    },
    {
      what: 'memory swinging by a whole picture buffer, with no trend',
      run: steadyRun((t) => grown(((t / 10000) % 3 === 1 ? 8 * mb : 0) - (t === 60000 ? 8 * mb : 0))),
      expected: [],
    },
    {
      what: 'memory creeping 3 MB a minute',
      run: steadyRun((t) => grown((t / 60000) * 3 * mb)),
      expected: ['resident memory growth of'],
    },
    {
      what: "the web process's memory up 6 MB, plumo-tv's own flat",
      run: steadyRun((t) => ({ treeRssKb: 500000 + (t >= 120000 ? 6 * mb : 0) })),
      expected: ['resident memory growth of'],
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
  const withTotals = (delays, framesOut) => ({ ...steadyRun(), jitterTotals: printedTotals(delays, { framesOut }) });
  const rising = withTotals([...Array(12).fill(20), ...Array(6).fill(30)]);
  // Through the first minute half the frames the phone sent never left the
  // buffer (lost, or dropped by the latency guard) while the delay of those
  // that did stayed steady: the verdict divides by the frames that left.
  const skipped = withTotals(Array(18).fill(20), (i) => (i < 6 ? 150 : 300));
  const restarted = { ...steadyRun(), sessions: 2 };
  const cases = [
    { what: 'stalled', run: stalled, expected: ['no stall over 1000'] },
    { what: 'rising', run: rising, expected: ['median video jitter-buffer delay'] },
    { what: 'skipped', run: skipped, expected: [] },
    { what: 'restarted', run: restarted, expected: ['one session throughout'] },
  ];
  for (const { what, run, expected } of cases) assert.deepEqual(failed(run), expected, what);
});

test('after an hour a lasting rise in the last minute scores in full, from the printed totals', () => {
  const jitterVerdict = (run) => soakSummary(run).verdicts.find((v) => v.limit.startsWith('median video jitter'));
  const cases = [
    { riseMs: 0, passed: true },
    { riseMs: 4, passed: true },
    { riseMs: 6, passed: false },
    { riseMs: 20, passed: false },
  ];
  for (const { riseMs, passed } of cases) {
    const run = steadyRun(() => ({}), 60);
    // A reading every 2 s for an hour; the last minute's 30 are higher.
    const delays = Array.from({ length: 1800 }, (_, i) => (i >= 1770 ? 20 + riseMs : 20));
    run.jitterTotals = printedTotals(delays, { everyMs: 2000 });
    const verdict = jitterVerdict(run);
    assert.ok(Math.abs(parseFloat(verdict.value) - riseMs) < 0.05, `+${riseMs} ms scored ${verdict.value}`);
    assert.equal(verdict.passed, passed, `+${riseMs} ms`);
  }
});

test('a run shorter than two minutes has no reference and fails', () => {
  const run = { ...steadyRun(), endMs: 90000 };
  assert.equal(soakSummary(run).passed, false);
});
