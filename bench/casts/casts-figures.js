// The many-casts run's arithmetic: from what was sampled after each cast (the
// whole process tree's memory, plumo-tv's descriptors and threads) and how
// long each phone's picture took to show after its announcement, a row per
// block of casts and a verdict per limit. A box in a bar sees dozens of casts
// a day for months: what one cast leaves behind shows as a line that keeps
// rising over the run, while the swing of a picture buffer or a web-process
// cache does not move the fitted line.
import { percentile } from '../glass/glass-figures.js';
import { fittedGrowth } from '../soak/soak-figures.js';
import { fixed, toMarkdownTable, mb } from '../markdown-table.js';

export const LIMITS = {
  treeMemoryGrowthKb: 5 * 1024,
  pictureAfterMs: 2000,
};
// The first casts fill caches (the web process's, GStreamer's registry of
// elements); growth is judged from here on.
export const WARM_UP_CASTS = 10;
export const BLOCK = 10;

/**
 * run: {casts: [{cast, split, pictureAfterMs: [one per phone of the cast], sample: {atMs, rssKb, descriptors,
 * threads, treeRssKb, webRssKb, networkRssKb}}], created, destroyed}. Answers {blocks (a row per BLOCK
 * casts), verdicts, passed}.
 */
export function castsSummary(run) {
  const blocks = [];
  for (let from = 0; from < run.casts.length; from += BLOCK) {
    const casts = run.casts.slice(from, from + BLOCK);
    const waits = casts.flatMap((c) => c.pictureAfterMs);
    const last = casts.at(-1).sample;
    blocks.push({
      casts: `${casts[0].cast}-${casts.at(-1).cast}`,
      splits: casts.filter((c) => c.split).length,
      treeRssKb: last.treeRssKb,
      rssKb: last.rssKb,
      webRssKb: last.webRssKb,
      networkRssKb: last.networkRssKb,
      descriptors: last.descriptors,
      threads: last.threads,
      pictureMedianMs: percentile(waits, 50),
      pictureMaxMs: Math.max(...waits),
    });
  }
  return { blocks, ...castsVerdicts(run) };
}

function castsVerdicts(run) {
  const settled = run.casts.slice(WARM_UP_CASTS).map((c) => c.sample);
  if (settled.length < 2) {
    return {
      verdicts: [{ limit: `more than ${WARM_UP_CASTS + 1} casts`, value: `${run.casts.length}`, passed: false }],
      passed: false,
    };
  }
  const lastBlock = settled.slice(-BLOCK);
  // A count that stays up through the whole last block grew; one cast's passing thread does not.
  const growth = (key) => Math.min(...lastBlock.map((s) => s[key])) - settled[0][key];
  const treeGrowthKb = fittedGrowth(settled, 'treeRssKb');
  const grownMb = (key) => (fittedGrowth(settled, key) / 1024).toFixed(1);
  const slowest = run.casts
    .flatMap((c) => c.pictureAfterMs.map((ms) => ({ cast: c.cast, ms })))
    .reduce((a, b) => (b.ms > a.ms ? b : a));
  const verdicts = [
    {
      limit: `whole process tree's memory growth after cast ${WARM_UP_CASTS} (fitted line) <= ${LIMITS.treeMemoryGrowthKb / 1024} MB`,
      value:
        `${(treeGrowthKb / 1024).toFixed(1)} MB (plumo-tv alone ${grownMb('rssKb')} MB, ` +
        `web process ${grownMb('webRssKb')} MB, network process ${grownMb('networkRssKb')} MB)`,
      passed: treeGrowthKb <= LIMITS.treeMemoryGrowthKb,
    },
    ...['descriptors', 'threads'].map((key) => {
      const value = growth(key);
      return {
        limit: `no growth in plumo-tv's ${key} after cast ${WARM_UP_CASTS}`,
        value: `${value >= 0 ? '+' : ''}${value}`,
        passed: value <= 0,
      };
    }),
    {
      limit: `every picture on screen within ${LIMITS.pictureAfterMs} ms of its phone's announcement`,
      value: `slowest ${Math.round(slowest.ms)} ms (cast ${slowest.cast})`,
      passed: slowest.ms <= LIMITS.pictureAfterMs,
    },
    {
      limit: 'every receiver made is destroyed',
      value: `${run.created} made, ${run.destroyed} destroyed`,
      passed: run.created === run.destroyed,
    },
  ];
  return { verdicts, passed: verdicts.every((verdict) => verdict.passed) };
}

/** The summary as markdown: the blocks' table, then the limits' table. */
export function castsTables({ blocks, verdicts }) {
  const perBlock = toMarkdownTable(
    [
      'casts',
      'split screens',
      'tree RSS MB',
      'RSS MB',
      'web process MB',
      'network process MB',
      'fds',
      'threads',
      'picture after ms (median)',
      '(max)',
    ],
    blocks.map((b) => [
      b.casts,
      b.splits,
      mb(b.treeRssKb),
      mb(b.rssKb),
      mb(b.webRssKb),
      mb(b.networkRssKb),
      b.descriptors,
      b.threads,
      fixed(0)(b.pictureMedianMs),
      fixed(0)(b.pictureMaxMs),
    ]),
  );
  const limits = toMarkdownTable(
    ['limit', 'measured', 'verdict'],
    verdicts.map((v) => [v.limit, v.value, v.passed ? 'pass' : 'FAIL']),
  );
  return `${perBlock}\n\n${limits}`;
}
