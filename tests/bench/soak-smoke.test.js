// A two-minute run of the soak benchmark: checks that the run measured what
// its limits judge (samples of plumo-tv, frames sent and seen on the screen,
// jitter-buffer readings, their totals and frame counts from its log, one verdict per
// limit) and that the session lasted. Its verdicts on memory, stalls and
// delay never gate a test: on a shared machine they are the benchmark's to
// report, over an hour.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const RUN = fileURLToPath(new URL('../../bench/soak/run', import.meta.url));

/** Resolves with the run's exit code and output, whatever the code. */
function runSoak(args) {
  return new Promise((resolve) => {
    execFile(RUN, args, { maxBuffer: 1 << 24 }, (error, stdout, stderr) =>
      resolve({ code: error ? error.code : 0, stdout, stderr }),
    );
  });
}

test('a short soak run samples plumo-tv, sees the frames and judges every limit', { timeout: 540000 }, async () => {
  const dir = await mkdtemp(join(tmpdir(), 'soak-smoke-'));
  try {
    const json = join(dir, 'soak.json');
    const args = [
      '--minutes',
      '2',
      '--json',
      json,
      '--plumo-tv',
      process.env.PLUMO_TV,
      '--build',
      process.env.PLUMO_BUILD,
    ];
    const { code, stdout, stderr } = await runSoak(args);
    assert.ok(code === 0 || code === 1, `the run finished with a verdict (exit ${code}): ${stderr.slice(-2000)}`);
    assert.match(stdout, /^\| minute \| RSS MB /m);
    const run = JSON.parse(await readFile(json, 'utf8'));
    assert.ok(run.samples.length >= 12, 'a sample every 10 s');
    assert.ok(run.samples.every((s) => s.rssKb > 0 && s.descriptors > 0 && s.threads > 0));
    assert.ok(
      run.samples.every((s) => s.treeRssKb > s.rssKb),
      "the tree's memory takes in the web process",
    );
    assert.ok(run.polls.at(-1).framesSent > run.polls[0].framesSent, 'the phone sent frames');
    assert.ok(run.shown.length > 0, 'frames showed on the screen');
    assert.ok(run.frameCounts.length > 0, "the layer's frame lines were read");
    assert.ok(
      run.latency.some((reading) => reading.videoJbMs >= 0),
      'jitter-buffer delays were read',
    );
    assert.ok(
      run.jitterTotals.some((reading) => reading.video?.count > 0),
      'jitter-buffer totals were read',
    );
    assert.deepEqual(
      run.summary.minutes.map((m) => m.minute),
      [1, 2],
    );
    assert.equal(run.summary.verdicts.length, 6);
    assert.equal(run.sessions, 1, 'the session lasted the run');
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
