// The many-casts benchmark's arithmetic: what one cast leaves behind fails the
// run (memory that keeps rising, a descriptor or thread per cast, a receiver
// never destroyed), a swing or a passing thread does not, and every picture
// must show within its limit of the phone's announcement.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { castsSummary, castsTables } from '../../bench/casts/casts-figures.js';

// 200 casts a minute apart; each sample from sample(i), each picture after 800 ms.
function castsRun({ count = 200, sample = () => ({}), pictureAfterMs = () => [800], created = 220, destroyed = 220 }) {
  return {
    casts: Array.from({ length: count }, (_, i) => ({
      cast: i + 1,
      split: (i + 1) % 10 === 0,
      pictureAfterMs: pictureAfterMs(i),
      sample: {
        atMs: i * 60000,
        rssKb: 400 * 1024,
        treeRssKb: 850 * 1024,
        webRssKb: 350 * 1024,
        networkRssKb: 100 * 1024,
        descriptors: 26,
        threads: 50,
        ...sample(i),
      },
    })),
    created,
    destroyed,
  };
}

const verdictOf = (summary, limit) => summary.verdicts.find((v) => v.limit === limit).passed;

test('a run passes or fails each limit as what the casts left behind says', () => {
  const cases = [
    { name: 'all flat', run: castsRun({}), failed: [] },
    {
      name: 'a web-process cache that swings by 40 MB',
      run: castsRun({ sample: (i) => ({ treeRssKb: (850 + (i % 7 === 0 ? 40 : 0)) * 1024 }) }),
      failed: [],
    },
    {
      name: '100 KB a cast in the web process',
      run: castsRun({ sample: (i) => ({ treeRssKb: 850 * 1024 + 100 * i }) }),
      failed: ["whole process tree's memory"],
    },
    {
      name: 'a descriptor a cast',
      run: castsRun({ sample: (i) => ({ descriptors: 26 + i }) }),
      failed: ["no growth in plumo-tv's descriptors"],
    },
    {
      name: 'the split casts passing threads',
      run: castsRun({ sample: (i) => ({ threads: (i + 1) % 10 === 0 ? 58 : 50 }) }),
      failed: [],
    },
    {
      name: 'a thread left by every tenth cast',
      run: castsRun({ sample: (i) => ({ threads: 50 + Math.floor(i / 10) }) }),
      failed: ["no growth in plumo-tv's threads"],
    },
    {
      name: "one second phone's picture after 2.5 s",
      run: castsRun({ pictureAfterMs: (i) => (i === 99 ? [800, 2500] : [800]) }),
      failed: ['every picture on screen'],
    },
    {
      name: 'a receiver never destroyed',
      run: castsRun({ destroyed: 219 }),
      failed: ['every receiver made is destroyed'],
    },
  ];
  const limits = castsSummary(castsRun({})).verdicts.map((v) => v.limit);
  for (const { name, run, failed } of cases) {
    const summary = castsSummary(run);
    for (const limit of limits) {
      const expected = !failed.some((f) => limit.startsWith(f));
      assert.equal(verdictOf(summary, limit), expected, `${name}: ${limit}`);
    }
    assert.equal(summary.passed, failed.length === 0, name);
  }
});

test('a row per ten casts, with the slowest picture of each', () => {
  const summary = castsSummary(castsRun({ count: 25, pictureAfterMs: (i) => [500 + i] }));
  assert.deepEqual(
    summary.blocks.map((b) => [b.casts, b.splits, b.pictureMaxMs]),
    [
      ['1-10', 1, 509],
      ['11-20', 1, 519],
      ['21-25', 0, 524],
    ],
  );
  assert.match(
    castsTables(summary),
    /^\| 1-10 \| 1 \| 850\.0 \| 400\.0 \| 350\.0 \| 100\.0 \| 26 \| 50 \| 505 \| 509 \|$/m,
  );
});

test('a run too short to judge growth fails on that alone', () => {
  const summary = castsSummary(castsRun({ count: 5 }));
  assert.equal(summary.verdicts.length, 1);
  assert.equal(summary.passed, false);
});
