// A private PulseAudio server whose default output is a null sink, so a
// scenario can record what the screen plays (from the sink's monitor) and
// measure its pitch.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';

const SINK = 'plumo_e2e';
const RATE = 48000;

/** Starts the server in dir; resolves with {env, recordPitchHz(seconds), close()}. */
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

/** The frequency of a steady tone in 16-bit mono samples, from its upward zero crossings; 0 for silence. */
export function pitchOf(bytes) {
  const count = Math.floor(bytes.length / 2);
  let crossings = 0;
  let loudest = 0;
  let previous = 0;
  for (let i = 0; i < count; i++) {
    const sample = bytes.readInt16LE(i * 2);
    loudest = Math.max(loudest, Math.abs(sample));
    if (previous < 0 && sample >= 0) crossings += 1;
    previous = sample;
  }
  return loudest < 500 ? 0 : crossings / (count / RATE);
}
