// PipeWire with its Pulse server (pipewire-pulse) and session manager
// (wireplumber) as a run's audio output, in place of PulseAudio: the same
// receivers play to it through the same Pulse protocol, so what its timing
// does to their sound (underflows, delay) shows beside PulseAudio's. Private
// to the run (its own runtime folder); the default output is a null sink
// whose monitor the run records, as with PulseAudio.
import { spawn, execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { stopProcess } from '../../tests/e2e/stack.js';

const SINK = 'plumo_bench';
const STARTUP_DEADLINE_MS = 20000;
const POLL_MS = 50;

/** Polls `ready()` until it answers true, or fails with `what` after the deadline. */
async function waitUntil(ready, what) {
  const deadline = Date.now() + STARTUP_DEADLINE_MS;
  for (;;) {
    if (await ready()) return;
    if (Date.now() > deadline) throw new Error(`PipeWire output: ${what} not ready within ${STARTUP_DEADLINE_MS} ms`);
    await new Promise((resolve) => setTimeout(resolve, POLL_MS));
  }
}

/** Starts the servers in dir; resolves with {env, monitor, close()} as startAudioOutput (tests/e2e/audio-output.js). */
export async function startPipeWireOutput(dir) {
  const runtime = join(dir, 'pipewire');
  await mkdir(runtime, { recursive: true, mode: 0o700 });
  const serverEnv = { ...process.env, HOME: runtime, XDG_RUNTIME_DIR: runtime };
  const socket = join(runtime, 'pulse', 'native');
  const env = { PULSE_SERVER: `unix:${socket}` };
  const children = [];
  const start = (command, args = []) => {
    const child = spawn(command, args, { env: serverEnv, stdio: 'ignore' });
    children.push(child);
    return child;
  };
  const close = async () => {
    for (const child of children.reverse()) await stopProcess(child).catch(() => undefined);
  };
  const pactl = (...args) =>
    promisify(execFile)('pactl', args, { env: { ...process.env, ...env } }).then(({ stdout }) => stdout);
  try {
    start('pipewire');
    await waitUntil(() => existsSync(join(runtime, 'pipewire-0')), 'pipewire');
    start('wireplumber');
    start('pipewire', ['-c', 'pipewire-pulse.conf']);
    await waitUntil(() => existsSync(socket), 'pipewire-pulse');
    await pactl('load-module', 'module-null-sink', `sink_name=${SINK}`);
    await pactl('set-default-sink', SINK);
    // The session manager names the default once it has seen the sink.
    await waitUntil(
      async () => (await pactl('get-default-sink').catch(() => '')).trim() === SINK,
      'the null sink as default',
    );
    return { env, monitor: `${SINK}.monitor`, close };
  } catch (error) {
    await close();
    throw error;
  }
}
