// A short run of the many-casts benchmark: a dozen casts through the whole
// program, two of them split screens, each picture timed and each cast
// sampled, every receiver made destroyed again, and a verdict per limit. Its
// verdicts on memory and picture times never gate a test: on a shared
// machine they are the benchmark's to report, over 200 casts.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const RUN = fileURLToPath(new URL('../../bench/casts/run', import.meta.url));

test('a short run casts again and again, samples each cast and judges every limit', { timeout: 540000 }, async () => {
  const dir = await mkdtemp(join(tmpdir(), 'casts-smoke-'));
  try {
    const json = join(dir, 'casts.json');
    const args = ['--casts', '12', '--seconds', '1', '--split-every', '6', '--json', json];
    args.push('--plumo-tv', process.env.PLUMO_TV, '--build', process.env.PLUMO_BUILD);
    const { code, stdout, stderr } = await new Promise((resolve) => {
      execFile(RUN, args, { maxBuffer: 1 << 24 }, (error, out, err) =>
        resolve({ code: error ? error.code : 0, stdout: out, stderr: err }),
      );
    });
    assert.ok(code === 0 || code === 1, `the run finished with a verdict (exit ${code}): ${stderr.slice(-2000)}`);
    assert.match(stdout, /^\| casts \| split screens /m);
    const run = JSON.parse(await readFile(json, 'utf8'));
    assert.deepEqual(
      run.casts.map((c) => c.cast),
      [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
    );
    assert.deepEqual(
      run.casts.filter((c) => c.split).map((c) => c.pictureAfterMs.length),
      [2, 2],
      'a second phone in each split screen',
    );
    assert.ok(
      run.casts.every((c) => c.pictureAfterMs.every((ms) => ms > 0)),
      'each picture shows after its announcement',
    );
    assert.ok(run.casts.every((c) => c.sample.treeRssKb > c.sample.rssKb && c.sample.descriptors > 0));
    assert.ok(
      run.casts.every(
        ({ sample }) =>
          sample.webRssKb > 0 &&
          sample.networkRssKb > 0 &&
          sample.rssKb + sample.webRssKb + sample.networkRssKb <= sample.treeRssKb,
      ),
      'the web and network processes found in the tree',
    );
    assert.equal(run.created, 14, 'a receiver per phone and cast');
    assert.equal(run.destroyed, run.created, 'each destroyed once its phone left');
    assert.equal(run.summary.verdicts.length, 5);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
