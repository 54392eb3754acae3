// plumo-tv through 5 % random loss of every UDP packet (media, RTCP and ICE,
// both ways), between two clean phases: the filter really drops, the receiver asks
// the phone to resend what it missed and the phone does, and the picture
// keeps moving through the loss and after it. Then through 50 ms of jitter on
// every UDP packet, which the delayer really holds, the picture still moves. How smoothly it moves is the benchmark's to measure
// (bench/impaired/run); on a shared machine it never gates a test.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const RUN = fileURLToPath(new URL('../../bench/impaired/run', import.meta.url));
const PHASE_SECONDS = 20;
// The picture counts as moving when every stretch this long shows a new frame.
const STRETCH_MS = 10000;

test('lost packets are resent, and the picture moves through loss and jitter', { timeout: 540000 }, async () => {
  const dir = await mkdtemp(join(tmpdir(), 'impaired-smoke-'));
  try {
    const json = join(dir, 'impaired.json');
    const args = [
      '--phases',
      'clean,loss,clean,jitter',
      '--seconds',
      `${PHASE_SECONDS}`,
      '--loss-percent',
      '5',
      '--json',
      json,
    ];
    args.push('--plumo-tv', process.env.PLUMO_TV, '--build', process.env.PLUMO_BUILD);
    const { stdout } = await promisify(execFile)(RUN, args, { maxBuffer: 1 << 24 });
    assert.match(stdout, /^\| loss \| /m);
    const { phases, figures, shown } = JSON.parse(await readFile(json, 'utf8'));
    const [clean, loss, after, jitter] = figures;
    assert.equal(clean.droppedPackets + after.droppedPackets + jitter.droppedPackets, 0);
    assert.equal(clean.delayedPackets + loss.delayedPackets + after.delayedPackets, 0);
    assert.ok(loss.droppedPackets > 0, 'the filter dropped packets');
    assert.ok(loss.nacks > 0, 'the receiver asked for the lost packets');
    assert.ok(loss.retransmitted > 0, 'the phone resent them');
    assert.ok(jitter.delayedPackets > 0, 'the delayer held packets');
    const { fromMs, toMs } = phases[1];
    for (let from = fromMs; from < toMs; from += STRETCH_MS) {
      assert.ok(
        shown.some((s) => s.shownMs >= from && s.shownMs < from + STRETCH_MS),
        `a new frame showed between ${from - fromMs} and ${from - fromMs + STRETCH_MS} ms into the loss`,
      );
    }
    assert.ok(after.framesShown > 0, 'the picture moves on after the loss');
    // Jitter cuts the phone's own bitrate to a trickle, and its freezes can
    // outlast any fixed stretch; the picture must still move through it.
    assert.ok(jitter.framesShown > 0, 'the picture moves through the jitter');
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});
