// Runs bench/impaired/packet_delayer, which holds each packet an NFQUEUE rule
// hands it for a random delay: started, it listens on its queue before the
// rule that feeds it goes in; stopped, it lets everything it holds go and
// says how many packets it delayed, and how many the kernel dropped on their
// way to it.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';

const READY_TIMEOUT_MS = 10000;
const DELAYED = /^delayed (\d+) packets, lost (\d+)$/;

/** Resolves once the delayer listens on queue; answers {stop() -> {delayed, lost} packets}. */
export async function startPacketDelayer(binary, { queue, meanMs, jitterMs }) {
  const child = spawn(binary, ['--queue', `${queue}`, '--mean-ms', `${meanMs}`, '--jitter-ms', `${jitterMs}`], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const lines = createInterface({ input: child.stdout });
  const said = [];
  lines.on('line', (line) => said.push(line));
  // After its output has been read to the end.
  const exited = once(child, 'close');
  const failed = (what) => new Error(`packet_delayer ${what}: ${stderr.trim() || said.join(' ')}`);
  const ready = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(failed('was not ready in time')), READY_TIMEOUT_MS);
    lines.on('line', (line) => line === 'ready' && (clearTimeout(timer), resolve()));
    exited.then(() => (clearTimeout(timer), reject(failed('exited'))));
    child.on('error', (error) => (clearTimeout(timer), reject(error)));
  });
  try {
    await ready;
  } catch (error) {
    child.kill();
    throw error;
  }
  return {
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) throw failed('exited while it held packets');
      child.kill('SIGTERM');
      const [code] = await exited;
      const count = said.map((line) => DELAYED.exec(line)).find(Boolean);
      if (code !== 0 || !count) throw failed(`ended with status ${code}`);
      return { delayed: Number(count[1]), lost: Number(count[2]) };
    },
  };
}
