// The phone simulator's control API: the same line commands as stdin, over
// plain HTTP on loopback, for tests that run the CLI as a separate process.
//   POST /command  body: one command line  ->  200 {result} | 400 {error}
import { createServer } from 'node:http';
import { runCommand } from './commands.js';

/** Resolves with {url, close()}; port 0 takes a free port. */
export function serveCommands(phones, port, onQuit) {
  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', async () => {
      const answer = (status, value) => {
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(value));
      };
      if (req.method !== 'POST' || req.url !== '/command') return answer(404, { error: 'POST /command only' });
      try {
        const result = await runCommand(Buffer.concat(chunks).toString('utf8'), phones);
        answer(200, { result: result ?? null });
        if (result === 'quit') onQuit();
      } catch (error) {
        answer(400, { error: error.message });
      }
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => server.close(done)),
      }),
    );
  });
}
