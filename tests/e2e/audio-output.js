// A private PulseAudio server whose default output is a null sink, so a
// scenario can record what the screen plays (from the sink's monitor) and
// measure its pitch.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';

const SINK = 'plumo_e2e';
const RATE = 48000;

/** Starts the server in dir; resolves with {env, monitor, recordPitchHz(seconds), close()}. */
export async function startAudioOutput(dir) {
  const runtime = join(dir, 'pulse');
  await mkdir(runtime, { recursive: true });
  const socket = join(runtime, 'native');
  const server = spawn(
    'pulseaudio',
    [
      '-n',
      '--daemonize=no',
      '--exit-idle-time=-1',
      '--disallow-exit',
      '-L',
      `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
      '-L',
      `module-null-sink sink_name=${SINK}`,
    ],
    { env: { ...process.env, HOME: runtime, XDG_RUNTIME_DIR: runtime }, stdio: 'ignore' },
  );
  for (let tries = 0; tries < 50 && !existsSync(socket); tries++) await new Promise((r) => setTimeout(r, 100));
  const env = { PULSE_SERVER: `unix:${socket}` };
  return {
    env,
    /** The source that carries what the output plays. */
    monitor: `${SINK}.monitor`,
    /** Records the sink's monitor for the given time and answers the tone's pitch. */
    recordPitchHz(seconds) {
      return new Promise((resolve, reject) => {
        const recorder = spawn(
          'parec',
          [`--device=${SINK}.monitor`, '--raw', '--format=s16le', `--rate=${RATE}`, '--channels=1'],
          { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'ignore'] },
        );
        const chunks = [];
        recorder.stdout.on('data', (chunk) => chunks.push(chunk));
        recorder.on('error', reject);
        recorder.on('exit', () => resolve(pitchOf(Buffer.concat(chunks))));
        setTimeout(() => recorder.kill('SIGTERM'), seconds * 1000);
      });
    },
    close() {
      server.kill('SIGTERM');
      return Promise.resolve();
    },
  };
}

/**
 * The strongest frequency (4 Hz steps, 100 to 2000 Hz) in 16-bit mono samples,
 * or 0 for silence. A spectral peak, unlike counting zero crossings, holds when
 * a loaded machine leaves gaps in the recording.
 */
export function pitchOf(bytes) {
  const count = Math.floor(bytes.length / 2);
  const samples = new Float64Array(count);
  let loudest = 0;
  for (let i = 0; i < count; i++) {
    samples[i] = bytes.readInt16LE(i * 2);
    loudest = Math.max(loudest, Math.abs(samples[i]));
  }
  if (loudest < 500) return 0;
  let best = { frequency: 0, power: -1 };
  for (let frequency = 100; frequency <= 2000; frequency += 4) {
    const step = (2 * Math.PI * frequency) / RATE;
    let re = 0;
    let im = 0;
    for (let i = 0; i < count; i++) {
      re += samples[i] * Math.cos(step * i);
      im += samples[i] * Math.sin(step * i);
    }
    const power = re * re + im * im;
    if (power > best.power) best = { frequency, power };
  }
  return best.frequency;
}
