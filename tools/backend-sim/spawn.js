// Runs the backend simulator as a child process (as the demo and end-to-end
// tests do) and waits for its ready line.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const CLI = fileURLToPath(new URL('./cli.js', import.meta.url));
const READY = /^backend-sim ready (\{.*\})$/;

/**
 * Spawns the CLI with these arguments; resolves with {process, ready, stop()}, where
 * ready is the ready line's object. onLine receives every other stdout line.
 */
export function spawnBackendSim(args = [], { onLine = () => {}, timeoutMs = 20000 } = {}) {
  const child = spawn(process.execPath, [CLI, ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const stop = () =>
    new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
    });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      stop();
      reject(new Error(`backend-sim not ready after ${timeoutMs} ms`));
    }, timeoutMs);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`backend-sim exited with ${code} before it was ready`));
    });
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = READY.exec(line);
      if (!match) return onLine(line);
      clearTimeout(timer);
      resolve({ process: child, ready: JSON.parse(match[1]), stop });
    });
  });
}
