// Records what the screen's audio output plays (the output's monitor) and
// finds where each beep begins on the wall clock. Each recorded chunk is
// stamped on arrival; the chunk that arrived soonest after its samples bounds
// when the samples were played, so the earliest arrival fixes the recording's
// start time.
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';

const RATE = 48000;
// A beep is at half of full scale: a tenth of full scale is sound, below it silence.
const SOUND_ABOVE = 3277;
// A beep lasts 100 ms and they come once a second: an onset follows this much silence.
const SILENCE_BEFORE_MS = 300;

/** Sample indices where sound starts after at least SILENCE_BEFORE_MS of silence (16-bit mono). */
export function onsetSamples(bytes, rate = RATE) {
  const silenceNeeded = (SILENCE_BEFORE_MS / 1000) * rate;
  const onsets = [];
  let quiet = 0;
  for (let i = 0; i + 1 < bytes.length; i += 2) {
    if (Math.abs(bytes.readInt16LE(i)) < SOUND_ABOVE) {
      quiet += 1;
      continue;
    }
    if (quiet >= silenceNeeded) onsets.push(i / 2);
    quiet = 0;
  }
  return onsets;
}

/** env: the audio server's environment; monitor: the source to record; keepPath, if given, keeps the recording. */
export function startOnsetRecorder({ env, monitor, keepPath }) {
  const recorder = spawn(
    'parec',
    [`--device=${monitor}`, '--raw', '--format=s16le', `--rate=${RATE}`, '--channels=1', '--latency-msec=5'],
    { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const chunks = [];
  let bytes = 0;
  let startMs = Infinity;
  recorder.stdout.on('data', (chunk) => {
    const arrivedMs = performance.timeOrigin + performance.now();
    chunks.push(chunk);
    bytes += chunk.length;
    startMs = Math.min(startMs, arrivedMs - (bytes / 2 / RATE) * 1000);
  });
  const exited = new Promise((resolve) => recorder.once('exit', resolve));
  return {
    /** Stops recording; resolves with the wall-clock times (Unix ms) of the onsets heard. */
    async stop() {
      recorder.kill('SIGTERM');
      await exited;
      const recording = Buffer.concat(chunks);
      if (keepPath) await writeFile(keepPath, recording);
      return onsetSamples(recording).map((sample) => startMs + (sample / RATE) * 1000);
    },
  };
}
