// One start of a plumo-tv, measured: a private Xvfb and backend simulator,
// the program started against them with fresh web data (a box's first start),
// and the times from its start to each step of reaching the pairing screen.
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { sleep, startLocalBackend, startScreen, startXvfb } from '../../tests/e2e/stack.js';
import { watchScreen } from './screen-watch.js';

const run = promisify(execFile);
const HERE = dirname(fileURLToPath(import.meta.url));
const WINDOW_TITLE = 'Plumo TV';
const POLL_MS = 20;

/** The steps, in the order the table shows them; `at` picks a step's time from what one start saw. */
export const STEPS = [
  { name: 'window shown', at: (seen) => seen.windowAt },
  { name: 'splash painted', at: (seen) => seen.splashAt },
  { name: "page's own splash painted (its spinner)", at: (seen) => seen.pageSplashAt },
  { name: 'page running (its first log line)', at: (seen) => seen.pageAt },
  { name: 'configuration read', at: (seen) => seen.requestAt('/rest/v1/global-configuration') },
  { name: 'public IP asked', at: (seen) => seen.requestAt('/v2/myip') },
  { name: 'identity lock asked', at: (seen) => seen.requestAt('/v2/castscreen/lock') },
  { name: 'listen socket opened', at: (seen) => seen.requestAt('/v2/castscreen/listen') },
  { name: 'pair grant asked', at: (seen) => seen.requestAt('/v2/pair/qr/issue') },
  { name: 'QR code of the grant readable', at: (seen) => seen.qrAt },
];

/**
 * Resolves with the Date.now() time at which the splash (backdrop and mark) is
 * first on the screen, to a few milliseconds (splash-poll.py), or null when it
 * was not seen before stop() is called.
 */
function pollSplash(display) {
  const poll = spawn('python3', [join(HERE, 'splash-poll.py')], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  poll.stdout.on('data', (chunk) => (output += chunk));
  const seen = new Promise((resolve) => poll.on('close', () => resolve(Number(output.trim()) || null)));
  return { seen, stop: () => poll.kill() };
}

/** Resolves with the Date.now() time at which the window titled WINDOW_TITLE is first viewable. */
async function windowShownAt(display, isStopped) {
  while (!isStopped()) {
    const askedAt = Date.now();
    const shown = await run('xwininfo', ['-display', display, '-name', WINDOW_TITLE]).then(
      ({ stdout }) => /Map State: IsViewable/.test(stdout),
      () => false,
    );
    if (shown) return askedAt;
    await sleep(POLL_MS);
  }
  return null;
}

/** Starts plumoTv once; resolves with {steps: {name: ms after start or null}, load, screenshots}. */
export async function startOnce(plumoTv, { timeoutMs = 60000 } = {}) {
  const dir = await mkdtemp(join(tmpdir(), 'plumo-startup-'));
  const cleanups = [() => rm(dir, { recursive: true, force: true })];
  try {
    const display = await startXvfb(cleanups);
    const sim = await startLocalBackend(dir, cleanups);
    const isGrant = (text) => text.startsWith(`${sim.url}/pair/`);
    let stopped = false;
    const startedAt = Date.now();
    const screen = startScreen(plumoTv, { DISPLAY: display }, sim.certPath, dir, dir, cleanups);
    const watch = watchScreen(display, join(dir, 'screen.ppm'), isGrant);
    const splash = pollSplash(display);
    cleanups.push(async () => splash.stop());
    const windowAt = windowShownAt(display, () => stopped);
    const pageAt = screen.stderr.waitFor(/production mode|staging mode/, { timeoutMs }).then(
      () => Date.now(),
      () => null,
    );
    const timer = setTimeout(() => watch.stop(), timeoutMs);
    const watched = await watch.done;
    clearTimeout(timer);
    stopped = true;
    splash.stop();
    const seen = {
      ...watched,
      splashAt: await splash.seen,
      windowAt: await windowAt,
      pageAt: await pageAt,
      requestAt: (path) => sim.backend.requests.find({ path })[0]?.at ?? null,
    };
    const steps = Object.fromEntries(
      STEPS.map((step) => {
        const at = step.at(seen);
        return [step.name, at === null ? null : at - startedAt];
      }),
    );
    return { steps, load: loadavg()[0], screenshots: watched.screenshots };
  } finally {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => undefined);
  }
}
