// Collects a child process's output lines so that a scenario can wait for one
// of the program's own log lines and count them; a copy goes to a log file
// for the person reading a failed run.
import { createWriteStream } from 'node:fs';

export class ProcessOutput {
  #lines = [];
  #arrivals = []; // Date.now() when each line came
  #waiters = new Set();
  #partial = '';

  constructor(stream, logPath) {
    stream.pipe(createWriteStream(logPath));
    stream.setEncoding('utf8');
    stream.on('data', (chunk) => {
      const parts = (this.#partial + chunk).split('\n');
      this.#partial = parts.pop();
      for (const line of parts) this.#add(line);
    });
  }

  get lines() {
    return [...this.#lines];
  }

  /** Lines matching pattern as {line, atMs} (when the line came, by Date.now()). */
  timedMatching(pattern) {
    return this.#lines.flatMap((line, index) => (pattern.test(line) ? [{ line, atMs: this.#arrivals[index] }] : []));
  }

  /** Lines matching pattern, from line index `from` on. */
  matching(pattern, from = 0) {
    return this.#lines.slice(from).filter((line) => pattern.test(line));
  }

  /** Resolves with the first line from index `from` on that matches pattern. */
  waitFor(pattern, { from = 0, timeoutMs = 30000 } = {}) {
    const found = this.#lines.slice(from).find((line) => pattern.test(line));
    if (found !== undefined) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const waiter = { pattern, resolve };
      const timer = setTimeout(() => {
        this.#waiters.delete(waiter);
        reject(new Error(`timed out after ${timeoutMs} ms waiting for a line matching ${pattern}`));
      }, timeoutMs);
      waiter.resolve = (line) => {
        clearTimeout(timer);
        resolve(line);
      };
      this.#waiters.add(waiter);
    });
  }

  #add(line) {
    this.#lines.push(line);
    this.#arrivals.push(Date.now());
    for (const waiter of [...this.#waiters]) {
      if (!waiter.pattern.test(line)) continue;
      this.#waiters.delete(waiter);
      waiter.resolve(line);
    }
  }
}
