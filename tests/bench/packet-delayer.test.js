// The jitter of the impaired-network benchmark, measured from outside: UDP
// datagrams across loopback in a private namespace take 50 ms give or take
// up to 50 while the filter's jitter is on (so they overtake each other), none
// is lost on the way, the delayer counts exactly the datagrams it held, and
// once the jitter is cleared they cross at once again. The delays of a busy
// machine only add to the held time, so the bounds below leave room above.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { percentile } from '../../bench/glass/glass-figures.js';

const PRIVATE_NETWORK = fileURLToPath(new URL('../../bench/private-network', import.meta.url));
const PROBE = fileURLToPath(new URL('./delay-probe.js', import.meta.url));
const DATAGRAMS = 200;
const MEAN_MS = 50;
const JITTER_MS = 50;

test('datagrams are held for 50 ms give or take 50, out of order, none lost, and cross at once when cleared', async () => {
  const delayer = `${process.env.PLUMO_BUILD}/bench/impaired/packet_delayer`;
  const { stdout } = await promisify(execFile)(PRIVATE_NETWORK, [
    'delay-probe',
    PROBE,
    delayer,
    ...[MEAN_MS, JITTER_MS, DATAGRAMS].map(String),
  ]);
  const { clean, jittered, after, delayed, delayerLost } = JSON.parse(stdout);
  for (const [name, arrivals] of Object.entries({ clean, jittered, after })) {
    assert.equal(new Set(arrivals.map((a) => a.index)).size, DATAGRAMS, `every datagram of the ${name} burst arrived`);
  }
  assert.equal(delayed, DATAGRAMS, 'the delayer held each datagram of the jittered burst once');
  assert.equal(delayerLost, 0, 'the kernel dropped none on its way to the delayer');

  const delaysOf = (arrivals) => arrivals.map((a) => a.delayMs);
  const baseMs = percentile(delaysOf(clean), 50);
  const added = (p) => percentile(delaysOf(jittered), p) - baseMs;
  assert.ok(added(50) > MEAN_MS - 15 && added(50) < MEAN_MS + 30, `median delay added ${added(50)} ms`);
  assert.ok(added(90) - added(10) > JITTER_MS, `delays spread from ${added(10)} to ${added(90)} ms`);
  const overtaken = jittered.filter((a, i) => i > 0 && a.index < jittered[i - 1].index).length;
  assert.ok(overtaken > DATAGRAMS / 10, `${overtaken} datagrams arrived after a later one`);

  const afterMs = percentile(delaysOf(after), 50);
  assert.ok(afterMs < baseMs + 10, `after clearing, median ${afterMs} ms (clean ${baseMs} ms)`);
});
