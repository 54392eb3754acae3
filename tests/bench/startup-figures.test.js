// The start-up benchmark's arithmetic and screen reading: medians over starts
// that may miss a step, the table's ratio column, and what a screenshot
// counts as the splash.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { parsePpm, shareOf } from '../../bench/startup/screen-watch.js';
import { markdownTable, median } from '../../bench/startup/start-figures.js';
import { STEPS } from '../../bench/startup/start-once.js';

test('a median leaves out starts that never reached the step', () => {
  const cases = [
    { values: [300, 100, 200], expected: 200 },
    { values: [400, 100, 300, 200], expected: 250 },
    { values: [null, 100, 300], expected: 200 },
    { values: [null, null], expected: null },
  ];
  for (const { values, expected } of cases) assert.equal(median(values), expected);
});

test('the table gives each step in seconds and the candidate over the reference', () => {
  const start = (ms, load) => ({ steps: Object.fromEntries(STEPS.map((step) => [step.name, ms])), load });
  const programs = [
    { label: 'reference', path: 'a' },
    { label: 'candidate', path: 'b' },
  ];
  const table = markdownTable(programs, {
    reference: [start(4000, 2), start(4400, 3)],
    candidate: [start(2000, 2), start(null, 2)],
  });
  assert.match(table, /^\| window shown \| 4\.20 \| 2\.00 \| 0\.48 \|$/m);
  assert.match(table, /^\| starts \(load average\) \| 2 \(2\.5\) \| 2 \(2\.0\) \|  \|$/m);
});

test('only 8-bit screenshots are read, and a share counts sampled pixels from a column on', () => {
  assert.throws(() => parsePpm(Buffer.from('P6\n2 1\n65535\n\0\0\0\0\0\0\0\0\0\0\0\0')), /8-bit/);
  // One row of 14 pixels: the splash's backdrop on the left half, white on the right.
  const backdrop = [0x1e, 0x3a, 0x2e];
  const row = [...Array(7).fill(backdrop), ...Array(7).fill([255, 255, 255])].flat();
  const screen = parsePpm(Buffer.concat([Buffer.from('P6\n14 1\n255\n'), Buffer.from(row)]));
  const isBackdrop = (r, g, b) => r === backdrop[0] && g === backdrop[1] && b === backdrop[2];
  const isWhite = (r, g, b) => r === 255 && g === 255 && b === 255;
  assert.equal(screen.width, 14);
  assert.equal(shareOf(screen, isBackdrop), 0.5);
  assert.equal(shareOf(screen, isWhite, 7), 1);
  assert.equal(shareOf(screen, isBackdrop, 7), 0);
});
