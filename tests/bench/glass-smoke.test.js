// A short run of the glass-to-glass benchmark from each phone: plumo-tv and
// the Chromium reference from the browser phone, plumo-tv and the full-screen
// floor from the GStreamer phone at 60 frames a second, a few seconds each.
// (--audio-server pipewire is left out: in a fresh Debian 12 root its session
// manager links no stream to the null sink, so no beep is ever heard there.)
// Checks only that the measurement produced figures (every run saw frames on
// the screen, counted CPU, recorded what the sender sent and, where the
// receiver plays sound, heard beeps and, for plumo-tv, counted audio
// underruns); the figures themselves never gate a test.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const RUN = fileURLToPath(new URL('../../bench/glass/run', import.meta.url));

const CASES = [
  { sender: 'browser', picture: '720p30', width: 1280, receivers: ['plumo-tv', 'chromium'] },
  // The floor offers no sound.
  { sender: 'gst', picture: '720p60', width: 1280, receivers: ['plumo-tv', 'floor-scaled'], silent: ['floor-scaled'] },
];

for (const { sender, picture, width, receivers, silent = [], audioServer = 'pulseaudio' } of CASES) {
  const name = `the benchmark measures ${receivers.join(' and ')} from the ${sender} phone, sound to ${audioServer}`;
  test(name, { timeout: 540000 }, async () => {
    const dir = await mkdtemp(join(tmpdir(), 'glass-smoke-'));
    try {
      const json = join(dir, 'runs.json');
      const args = ['--sender', sender, '--receivers', receivers.join(), '--codecs', 'H264', '--pictures', picture];
      args.push('--audio-server', audioServer, '--rounds', '1', '--seconds', '4', '--warmup', '1', '--json', json);
      args.push('--plumo-tv', process.env.PLUMO_TV, '--build', process.env.PLUMO_BUILD);
      const { stdout } = await promisify(execFile)(RUN, args, { maxBuffer: 1 << 24 });
      assert.match(stdout, /^\| codec \| picture \| receiver /m);
      const rows = JSON.parse(await readFile(json, 'utf8'));
      assert.deepEqual(
        rows.map((row) => row.receiver),
        receivers,
      );
      for (const { receiver, runs } of rows) {
        const [run] = runs;
        assert.ok(run.frameLatencyMs.length > 0, `${receiver}: frames seen on the screen`);
        assert.ok(run.framesSent > 0, `${receiver}: frames sent`);
        assert.ok(run.cpuSeconds > 0, `${receiver}: CPU counted`);
        assert.equal(run.sender.codec, 'H264', `${receiver}: the codec sent`);
        assert.equal(run.sender.frameWidth, width, `${receiver}: the size sent`);
        assert.ok(run.sender.bitrate > 0, `${receiver}: the bitrate sent`);
        if (!silent.includes(receiver)) assert.ok(run.beepLatencyMs.length > 0, `${receiver}: beeps heard`);
        // Only plumo-tv's audio sink reports its underruns; the others' cannot be read.
        if (receiver === 'plumo-tv') assert.ok(Number.isInteger(run.audioUnderruns), `${receiver}: underruns counted`);
        else assert.equal(run.audioUnderruns, null, `${receiver}: underruns unknown`);
      }
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
  });
}
