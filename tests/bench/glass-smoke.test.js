// A short run of the glass-to-glass benchmark: plumo-tv and the Chromium
// reference, a few seconds each. Checks only that the measurement produced
// figures (every run saw frames on the screen, counted CPU, heard beeps and,
// for plumo-tv, counted audio underruns);
// the figures themselves never gate a test.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const RUN = fileURLToPath(new URL('../../bench/glass/run', import.meta.url));

test('the benchmark measures plumo-tv and the reference', { timeout: 540000 }, async () => {
  const dir = await mkdtemp(join(tmpdir(), 'glass-smoke-'));
  try {
    const json = join(dir, 'runs.json');
    const args = ['--receivers', 'plumo-tv,chromium', '--codecs', 'H264', '--sizes', '720p'];
    args.push('--rounds', '1', '--seconds', '4', '--warmup', '1', '--json', json);
    args.push('--plumo-tv', process.env.PLUMO_TV, '--build', process.env.PLUMO_BUILD);
    const { stdout } = await promisify(execFile)(RUN, args, { maxBuffer: 1 << 24 });
    assert.match(stdout, /^\| codec \| picture \| receiver /m);
    const rows = JSON.parse(await readFile(json, 'utf8'));
    assert.deepEqual(
      rows.map((row) => row.receiver),
      ['plumo-tv', 'chromium'],
    );
    for (const { receiver, runs } of rows) {
      const [run] = runs;
      assert.ok(run.frameLatencyMs.length > 0, `${receiver}: frames seen on the screen`);
      assert.ok(run.framesSent > 0, `${receiver}: frames sent`);
      assert.ok(run.cpuSeconds > 0, `${receiver}: CPU counted`);
      assert.ok(run.beepLatencyMs.length > 0, `${receiver}: beeps heard`);
      // Only plumo-tv's audio sink reports its underruns; the browser's cannot be read.
      if (receiver === 'plumo-tv') assert.ok(Number.isInteger(run.audioUnderruns), `${receiver}: underruns counted`);
      else assert.equal(run.audioUnderruns, null, `${receiver}: underruns unknown`);
    }
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
