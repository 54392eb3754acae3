// The glass-to-glass benchmark's arithmetic: which sightings count as frames
// shown, which beep an onset belongs to, where an onset lies in a recording,
// and how runs pool.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { onsetSamples } from '../../bench/glass/audio-onsets.js';
import { beepLatencies, frameLatencies, percentile } from '../../bench/glass/glass-figures.js';
import { pooledFigures } from '../../bench/glass/report.js';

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

test('pooled runs weigh by frames, and a sender that sent little is told apart from frames lost on the way', () => {
  const run = (shown, framesSent, framesExpected) => ({
    frameLatencyMs: Array(shown).fill(50),
    framesSent,
    framesExpected,
    beepLatencyMs: [],
    beepsSent: 0,
    cpuSeconds: 1,
    xServerCpuSeconds: 0,
    seconds: 15,
    load: 1,
  });
  // The second sender sent a tenth of its frames; the receiver showed all of them.
  const figures = pooledFigures([run(440, 450, 450), run(45, 45, 450)]);
  assert.equal(figures.shownPerSent, 485 / 495);
  assert.equal(figures.sentPerExpected, 495 / 900);
});
