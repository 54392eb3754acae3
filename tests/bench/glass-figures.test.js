// The glass-to-glass benchmark's arithmetic: which sightings count as frames
// shown, which beep an onset belongs to, where an onset lies in a recording,
// how runs pool, the receivers' order round by round, the ratios to the
// reference round by round, and which runs are flagged.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { onsetSamples } from '../../bench/glass/audio-onsets.js';
import { beepLatencies, frameLatencies, percentile } from '../../bench/glass/glass-figures.js';
import { flaggedRuns, markdownTable, pooledFigures, ratioSpread, roundRatios } from '../../bench/glass/report.js';
import { receiverOrder } from '../../bench/glass/run-order.js';

test('percentiles interpolate between ranks, and an empty list has none', () => {
  const cases = [
    { values: [10, 20, 30, 40, 50], p: 50, expected: 30 },
    { values: [50, 10, 40, 20, 30], p: 50, expected: 30 },
    { values: [10, 20], p: 50, expected: 15 },
    { values: [10, 20, 30, 40, 50], p: 99, expected: 49.6 },
    { values: [7], p: 95, expected: 7 },
  ];
  for (const { values, p, expected } of cases) assert.ok(Math.abs(percentile(values, p) - expected) < 1e-9);
  assert.ok(Number.isNaN(percentile([], 50)));
});

test('a sighting counts only when frame and stamp move forward and its age is plausible', () => {
  const sighting = (shownMs, frame, stampMs) => ({ shownMs, frame, stampMs });
  const sightings = [
    sighting(1000, 10, 950), // counted: 50 ms
    sighting(1040, 11, 983), // counted: 57 ms
    sighting(1050, 9, 917), // a frame number going back: a misread
    sighting(1060, 13, 900), // a stamp going back: a misread
    sighting(1070, 12, 1100), // shown before it was stamped: a misread
    sighting(1080, 12, 1016), // counted: 64 ms
    sighting(9000, 14, 1049), // eight seconds old: a misread
    sighting(9010, 400, 8970), // counted, but outside the window
  ];
  assert.deepEqual(frameLatencies(sightings, { fromMs: 0, toMs: 9000 }), [50, 57, 64]);
  assert.deepEqual(frameLatencies(sightings, { fromMs: 1030, toMs: 9000 }), [57, 64]);
});

test('each onset belongs to the latest beep started before it, and each beep to one onset', () => {
  const beeps = [1000, 2000, 3000, 4000];
  const cases = [
    { onsets: [1080, 2090, 3100], expected: [80, 90, 100] },
    { onsets: [1080, 1090], expected: [80] }, // a second onset of the same beep
    { onsets: [900], expected: [] }, // before any beep
    { onsets: [3100, 5200], expected: [100] }, // more than a beep spacing after the last
  ];
  for (const { onsets, expected } of cases) assert.deepEqual(beepLatencies(onsets, beeps), expected);
});

test('an onset is where sound starts after silence, not a loud sample within sound', () => {
  const rate = 1000;
  const samples = new Int16Array(2000);
  const beep = (from, to) => {
    for (let i = from; i < to; i++) samples[i] = i % 2 === 0 ? 16000 : -16000;
  };
  beep(500, 600);
  beep(650, 700); // within 300 ms of the previous beep: not a new onset
  beep(1200, 1300);
  assert.deepEqual(onsetSamples(Buffer.from(samples.buffer), rate), [500, 1200]);
});

// A measured run: `shown` frames at latencyMs, all sent; the sender's codec, size and bitrate.
const run = (shown, framesSent, framesExpected, more = {}) => ({
  frameLatencyMs: Array(shown).fill(more.latencyMs ?? 50),
  framesSent,
  framesExpected,
  beepLatencyMs: [],
  beepsSent: 0,
  cpuSeconds: 1,
  xServerCpuSeconds: 0,
  seconds: 15,
  load: 1,
  round: 1,
  sender: { codec: 'H264', frameWidth: 1280, frameHeight: 720, bitrate: 5e6 },
  ...more,
});
const PICTURE = { name: '720p60', width: 1280, height: 720, fps: 60 };

test('pooled runs weigh by frames, and a sender that sent little is told apart from frames lost on the way', () => {
  // The second sender sent a tenth of its frames; the receiver showed all of them.
  const figures = pooledFigures([run(440, 450, 450), run(45, 45, 450)]);
  assert.equal(figures.shownPerSent, 485 / 495);
  assert.equal(figures.sentPerExpected, 495 / 900);
});

test('each round turns the shuffled order by one: every receiver runs once in every position', () => {
  const receivers = ['plumo-tv', 'chromium', 'floor-scaled', 'floor'];
  for (const seed of [1, 2, 77]) {
    const orders = [1, 2, 3, 4].map((round) => receiverOrder(receivers, round, seed));
    for (const order of orders) assert.deepEqual([...order].sort(), [...receivers].sort());
    for (let position = 0; position < receivers.length; position++) {
      assert.equal(new Set(orders.map((order) => order[position])).size, receivers.length, `seed ${seed}`);
    }
    assert.deepEqual(receiverOrder(receivers, 5, seed), orders[0], 'the turn comes round again');
    assert.deepEqual(receiverOrder(receivers, 2, seed), orders[1], 'the same seed, the same order');
  }
  const firsts = new Set([1, 2, 3, 4, 5, 6, 7, 8].map((seed) => receiverOrder(receivers, 1, seed).join()));
  assert.ok(firsts.size > 1, 'a different seed, a different order');
});

test("a run is flagged when its codec or size is not its row's, or its bitrate is over 10 % off its case's median", () => {
  const sent = (codec, bitrate, frameWidth = 1280) =>
    run(10, 10, 10, { sender: { codec, frameWidth, frameHeight: 720, bitrate } });
  const cases = [
    { name: 'all alike', runs: [sent('H264', 5e6), sent('H264', 5e6), sent('H264', 5e6)], flagged: [] },
    { name: '9 % over', runs: [sent('H264', 5e6), sent('H264', 5e6), sent('H264', 5.45e6)], flagged: [] },
    { name: '11 % over', runs: [sent('H264', 5e6), sent('H264', 5e6), sent('H264', 5.55e6)], flagged: [2] },
    { name: '11 % under', runs: [sent('H264', 5e6), sent('H264', 4.45e6), sent('H264', 5e6)], flagged: [1] },
    { name: 'another codec', runs: [sent('VP8', 5e6), sent('H264', 5e6), sent('H264', 5e6)], flagged: [0] },
    { name: 'another size', runs: [sent('H264', 5e6), sent('H264', 5e6, 960), sent('H264', 5e6)], flagged: [1] },
    { name: 'nothing sent', runs: [sent('H264', 5e6), sent('H264', 5e6), sent('', 0)], flagged: [2] },
  ];
  for (const { name, runs, flagged } of cases) {
    // The runs spread over two receivers of one case: the median is the case's, not the row's.
    const rows = [
      { codec: 'H264', picture: PICTURE, receiver: 'plumo-tv', runs: runs.slice(0, 1) },
      { codec: 'H264', picture: PICTURE, receiver: 'chromium', runs: runs.slice(1) },
    ];
    const found = flaggedRuns(rows).map((entry) => runs.indexOf(entry.run));
    assert.deepEqual(found, flagged, name);
  }
  // Another case's bitrates are not this case's.
  const rows = [
    { codec: 'H264', picture: PICTURE, receiver: 'chromium', runs: [sent('H264', 5e6), sent('H264', 5e6)] },
    { codec: 'VP8', picture: PICTURE, receiver: 'chromium', runs: [sent('VP8', 2e6), sent('VP8', 2e6)] },
  ];
  assert.deepEqual(flaggedRuns(rows), []);
});

test("ratios to the reference pair each run with the reference's run of the same round", () => {
  const rounds = (latencies) => latencies.map((latencyMs, index) => run(10, 10, 10, { latencyMs, round: index + 1 }));
  const reference = { runs: rounds([40, 50, 80]) };
  const cases = [
    { runs: rounds([20, 25, 40]), ratios: [0.5, 0.5, 0.5], spread: '0.50 (0.50-0.50)' },
    { runs: rounds([20, 50, 40]), ratios: [0.5, 1, 0.5], spread: '0.50 (0.50-1.00)' },
    // A round the reference failed in has no ratio.
    {
      runs: [...rounds([20, 25]), run(10, 10, 10, { latencyMs: 10, round: 4 })],
      ratios: [0.5, 0.5],
      spread: '0.50 (0.50-0.50)',
    },
    { runs: [], ratios: [], spread: '-' },
  ];
  for (const { runs, ratios, spread } of cases) {
    const found = roundRatios({ runs }, reference, 'p50');
    assert.deepEqual(found, ratios);
    assert.equal(ratioSpread(found), spread);
  }
});

test('ratios are to Chromium taking the video only where the case has it, else to Chromium with sound', () => {
  const row = (receiver, latencyMs, codec = 'H264') => ({
    codec,
    picture: PICTURE,
    receiver,
    runs: [run(10, 10, 10, { latencyMs })],
  });
  const ratioOf = (rows, receiver, codec = 'H264') => {
    const table = markdownTable(rows).split('\n');
    const header = table[0].split('|').map((cell) => cell.trim());
    const line = table.find((text) => text.startsWith(`| ${codec} |`) && text.includes(`| ${receiver} |`));
    return line.split('|').map((cell) => cell.trim())[header.indexOf('p50 / Chromium')];
  };
  const cases = [
    {
      name: 'video only present',
      rows: [row('chromium', 80), row('chromium-video', 40), row('plumo-tv', 20)],
      ratio: '0.50',
    },
    { name: 'only with sound', rows: [row('chromium', 80), row('plumo-tv', 20)], ratio: '0.25' },
    // The video-only reference of another case is not this case's.
    {
      name: 'video only in another case',
      rows: [row('chromium', 80), row('chromium-video', 40, 'VP8'), row('plumo-tv', 20)],
      ratio: '0.25',
    },
    { name: 'no reference', rows: [row('plumo-tv', 20)], ratio: '-' },
  ];
  for (const { name, rows, ratio } of cases) assert.equal(ratioOf(rows, 'plumo-tv'), ratio, name);
});

test("the table gives CPU with the X server's and its ratio, and counts and lists flagged runs", () => {
  const rows = [
    {
      codec: 'H264',
      picture: PICTURE,
      receiver: 'chromium',
      runs: [run(10, 10, 10, { cpuSeconds: 6, xServerCpuSeconds: 3 })],
    },
    {
      codec: 'H264',
      picture: PICTURE,
      receiver: 'plumo-tv',
      runs: [
        run(10, 10, 10, {
          cpuSeconds: 3,
          xServerCpuSeconds: 1.5,
          sender: { codec: 'VP8', frameWidth: 1280, frameHeight: 720, bitrate: 5e6 },
        }),
      ],
    },
  ];
  const table = markdownTable(rows);
  const header = table
    .split('\n')[0]
    .split('|')
    .map((cell) => cell.trim());
  const cells = (receiver) => {
    const line = table.split('\n').find((row) => row.includes(`| ${receiver} |`));
    return Object.fromEntries(line.split('|').map((cell, index) => [header[index], cell.trim()]));
  };
  assert.equal(cells('chromium')['CPU + X'], '0.60');
  assert.equal(cells('plumo-tv')['CPU + X'], '0.30');
  assert.equal(cells('plumo-tv')['CPU + X / Chromium'], '0.50');
  assert.equal(cells('plumo-tv')['flagged runs'], '1');
  assert.equal(cells('chromium')['flagged runs'], '0');
  assert.match(table, /^- flagged: round 1, plumo-tv, H264 720p60: sent VP8$/m);
});
