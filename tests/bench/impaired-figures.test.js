// The impaired-network benchmark's arithmetic: the longest freeze within a
// phase (counting one that began before it or lasts past its end), when the
// picture came back after a blackout and when it moved smoothly again, and a
// phase's counts against the phone's counters, and how late the frames
// shown in it showed, and when the phone's bandwidth estimate counts as recovered;
// whether a phase met its limits, and rounds side by side.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  bitrateSettled,
  impairedTable,
  longestFreezeMs,
  phaseFigures,
  phaseVerdict,
  recovery,
  roundsTable,
} from '../../bench/impaired/impaired-figures.js';

const showings = (...times) => times.map((shownMs, frame) => ({ shownMs, frame }));

test('the longest freeze counts from the last frame before the phase and up to its end', () => {
  const shown = showings(900, 1100, 1200, 2600, 2700);
  const cases = [
    { fromMs: 1000, toMs: 3000, expected: 1400 }, // 1200 -> 2600
    { fromMs: 1000, toMs: 1250, expected: 200 }, // 900 -> 1100
    { fromMs: 2650, toMs: 5000, expected: 2300 }, // frozen from 2700 to the end
    { fromMs: 0, toMs: 800, expected: 800 }, // nothing shown at all
  ];
  for (const { fromMs, toMs, expected } of cases) assert.equal(longestFreezeMs(shown, fromMs, toMs), expected);
});

test('after a blackout: the first frame, then the first full second without a gap over 200 ms', () => {
  const steady = (from, to) => Array.from({ length: Math.floor((to - from) / 33) }, (_, i) => from + i * 33);
  const cases = [
    { what: 'smooth at once', times: steady(1100, 3000), expected: { firstFrameMs: 100, smoothMs: 100 } },
    {
      what: 'one frame, a stall, then smooth',
      times: [1300, ...steady(2000, 4000)],
      expected: { firstFrameMs: 300, smoothMs: 1000 },
    },
    {
      what: 'frames, but never a smooth second',
      times: [1300, 1600, 1900, 2200],
      expected: { firstFrameMs: 300, smoothMs: null },
    },
    { what: 'nothing after', times: [500], expected: { firstFrameMs: null, smoothMs: null } },
  ];
  for (const { what, times, expected } of cases) assert.deepEqual(recovery(showings(...times), 1000), expected, what);
});

test("between phases the phone's estimate counts as recovered only once it reads back near the reference", () => {
  const cases = [
    { bitrate: 3_000_000, reference: 3_200_000, expected: true },
    { bitrate: 2_200_000, reference: 3_200_000, expected: true }, // two thirds and a little more
    { bitrate: 2_000_000, reference: 3_200_000, expected: false },
    { bitrate: null, reference: 3_200_000, expected: false }, // no connected pair yet, as after a blackout
    { bitrate: 3_000_000, reference: null, expected: false },
  ];
  for (const { bitrate, reference, expected } of cases) {
    assert.equal(bitrateSettled(bitrate, reference), expected, `${bitrate} against ${reference}`);
  }
});

test("a phase's figures come from its own window and the change in the phone's counters", () => {
  const latencies = [90, 100, 120, 140, 160, 300];
  const shown = showings(500, 1000, 1500, 2000, 2500, 3000).map((s, i) => ({
    ...s,
    stampMs: s.shownMs - latencies[i],
  }));
  const phase = {
    name: 'loss',
    measurable: true,
    fromMs: 1000,
    toMs: 2600,
    phoneBefore: {
      framesSent: 100,
      nackCount: 4,
      retransmittedPacketsSent: 3,
      keyFrameRequests: 1,
      pliCount: 1,
      firCount: 0,
      keyFramesEncoded: 2,
      availableOutgoingBitrate: 5_400_000,
    },
    phoneAfter: {
      framesSent: 108,
      nackCount: 10,
      retransmittedPacketsSent: 9,
      keyFrameRequests: 5,
      pliCount: 3,
      firCount: 2,
      keyFramesEncoded: 4,
      availableOutgoingBitrate: 3_000_000,
    },
    lowestBitrate: 120_000,
    watchdogRequests: 1,
    requestsHeldBack: 7,
    latencyCatchUps: 0,
    droppedPackets: 12,
    delayedPackets: 0,
    delayerLostPackets: 0,
  };
  assert.deepEqual(phaseFigures(phase, shown), {
    name: 'loss',
    measurable: true,
    seconds: 1.6,
    framesSent: 8,
    framesShown: 4,
    shownPerSent: 0.5,
    longestFreezeMs: 500,
    nacks: 6,
    retransmitted: 6,
    keyFrameRequests: 4,
    plis: 2,
    firs: 2,
    keyFramesEncoded: 2,
    keyFramesPerRequest: 0.5,
    watchdogRequests: 1,
    requestsHeldBack: 7,
    latencyCatchUps: 0,
    droppedPackets: 12,
    delayedPackets: 0,
    delayerLostPackets: 0,
    latencyMedianMs: 130,
    latency95Ms: 157,
    bitrateBefore: 5_400_000,
    bitrateAfter: 3_000_000,
    lowestBitrate: 120_000,
  });
  assert.deepEqual(phaseFigures({ name: 'jitter', measurable: false, reason: 'no NFQUEUE' }, shown), {
    name: 'jitter',
    measurable: false,
    reason: 'no NFQUEUE',
  });
});

test('the table leaves a dash where the receiver keeps no count of its own or the phone gave no estimate', () => {
  const phase = (receiverCounts, bitrate) => ({
    name: 'jitter',
    measurable: true,
    fromMs: 0,
    toMs: 60000,
    phoneBefore: { framesSent: 0, availableOutgoingBitrate: bitrate },
    phoneAfter: { framesSent: 217, availableOutgoingBitrate: bitrate && bitrate / 40 },
    lowestBitrate: bitrate && bitrate / 50,
    droppedPackets: 0,
    delayedPackets: 5657,
    ...receiverCounts,
  });
  // The last eleven cells but the verdict: the key frames per request to the lowest bandwidth estimate.
  const cells = (row) =>
    row
      .split('|')
      .map((cell) => cell.trim())
      .slice(-13, -2);
  const cases = [
    {
      what: 'plumo-tv',
      phase: phase({ watchdogRequests: 22, requestsHeldBack: 3, latencyCatchUps: 5 }, 5_400_000),
      expected: ['-', '22', '3', '-', '-', '5', '-', '-', '5.40', '0.14', '0.11'],
    },
    {
      what: 'chromium',
      phase: phase({ watchdogRequests: null, requestsHeldBack: null, latencyCatchUps: null }, 5_400_000),
      expected: ['-', '-', '-', '-', '-', '-', '-', '-', '5.40', '0.14', '0.11'],
    },
    {
      what: 'no estimate',
      phase: phase({ watchdogRequests: 0, requestsHeldBack: 0, latencyCatchUps: 0 }, null),
      expected: ['-', '0', '0', '-', '-', '0', '-', '-', '-', '-', '-'],
    },
  ];
  for (const { what, phase: p, expected } of cases) {
    const rows = impairedTable([phaseFigures(p, [])]).split('\n');
    assert.equal(rows.length, 3, what);
    assert.deepEqual(cells(rows[2]), expected, what);
  }
});

test("a phase's verdict against its limits", () => {
  const cases = [
    { phase: { name: 'clean', shownPerSent: 0.5 }, expected: '-' },
    { phase: { name: 'loss', shownPerSent: 0.995 }, expected: 'pass' },
    { phase: { name: 'loss', shownPerSent: 0.98 }, expected: 'fail: shown / sent 0.98 < 0.99' },
    { phase: { name: 'jitter', shownPerSent: 0.96, longestFreezeMs: 300 }, expected: 'pass' },
    {
      phase: { name: 'jitter', shownPerSent: 0.782, longestFreezeMs: 3643 },
      expected: 'fail: shown / sent 0.782 < 0.95, longest freeze ms 3643 > 300',
    },
    {
      phase: { name: 'jitter', shownPerSent: 0.97, longestFreezeMs: 301 },
      expected: 'fail: longest freeze ms 301 > 300',
    },
    { phase: { name: 'jitter', shownPerSent: NaN, longestFreezeMs: 0 }, expected: 'fail: shown / sent none < 0.95' },
    { phase: { name: 'blackout', firstFrameMs: 1258 }, expected: 'pass' },
    { phase: { name: 'blackout', firstFrameMs: 1600 }, expected: 'fail: picture back after ms 1600 > 1500' },
    { phase: { name: 'blackout', firstFrameMs: null }, expected: 'fail: picture back after ms none > 1500' },
    { phase: { name: 'loss', measurable: false }, expected: '-' },
  ];
  for (const { phase, expected } of cases) {
    assert.equal(phaseVerdict({ measurable: true, ...phase }), expected, JSON.stringify(phase));
  }
});

test('rounds side by side: medians and the worst of each receiver and phase, counts added up, limits met', () => {
  const phase = (name, figures) => ({ name, measurable: true, ...figures });
  const round = (label, jitterShown, freeze, backMs, requests, encoded) => ({
    label,
    figures: [
      phase('jitter', {
        shownPerSent: jitterShown,
        longestFreezeMs: freeze,
        latencyMedianMs: 100,
        keyFrameRequests: requests,
        keyFramesEncoded: encoded,
        requestsHeldBack: label === 'chromium' ? null : 2,
        delayerLostPackets: 0,
      }),
      phase('blackout', { shownPerSent: 0.9, longestFreezeMs: 3000, latencyMedianMs: 30, firstFrameMs: backMs }),
      { name: 'loss', measurable: false, reason: 'not asked for' },
    ],
  });
  const rows = roundsTable([
    round('200 ms', 0.96, 250, 1200, 4, 2),
    round('chromium', 0.88, 180, 900, 0, 0),
    round('200 ms', 0.94, 280, null, 2, 2),
    round('200 ms', 0.97, 200, 1300, 0, 1),
  ])
    .split('\n')
    .slice(2)
    .map((row) =>
      row
        .split('|')
        .slice(1, -1)
        .map((cell) => cell.trim()),
    );
  assert.deepEqual(rows, [
    ['200 ms', 'jitter', '3', '0.960', '0.940', '250', '280', '100', '-', '-', '6', '0.83', '6', '0', '2 of 3'],
    ['200 ms', 'blackout', '3', '0.900', '0.900', '3000', '3000', '30', '1250', 'never', '-', '-', '-', '-', '2 of 3'],
    ['chromium', 'jitter', '1', '0.880', '0.880', '180', '180', '100', '-', '-', '0', '-', '-', '0', '0 of 1'],
    ['chromium', 'blackout', '1', '0.900', '0.900', '3000', '3000', '30', '900', '900', '-', '-', '-', '-', '1 of 1'],
  ]);
});
