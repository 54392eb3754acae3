// One start of a plumo-tv, measured: a private Xvfb and backend simulator,
// the program started against them with fresh web data (a box's first start),
// and the times from its start to each step of reaching the pairing screen.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { startLocalBackend, startScreen, startXvfb } from '../../tests/e2e/stack.js';
import { watchScreen } from './screen-watch.js';

const HERE = dirname(fileURLToPath(import.meta.url));
const WINDOW_TITLE = 'Plumo TV';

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
 * Watches for the window and the splash (backdrop and mark) on one X
 * connection (window-and-splash-poll.py). `seen` resolves with {windowAt, splashAt}, the
 * Date.now() times each first showed (null for one not seen before stop()).
 */
function pollWindowAndSplash(display) {
  const poll = spawn('python3', [join(HERE, 'window-and-splash-poll.py'), WINDOW_TITLE], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const times = { windowAt: null, splashAt: null };
  createInterface({ input: poll.stdout }).on('line', (line) => {
    const [what, at] = line.split(' ');
    if (what === 'window' || what === 'splash') times[`${what}At`] = Number(at);
  });
  const seen = new Promise((resolve) => poll.on('close', () => resolve(times)));
  return { seen, stop: () => poll.kill() };
}

/** Starts plumoTv once; resolves with {steps: {name: ms after start or null}, load, screenshots}. */
export async function startOnce(plumoTv, { timeoutMs = 60000 } = {}) {
  const dir = await mkdtemp(join(tmpdir(), 'plumo-startup-'));
  const cleanups = [() => rm(dir, { recursive: true, force: true })];
  try {
    const display = await startXvfb(cleanups);
    const sim = await startLocalBackend(dir, cleanups);
    const isGrant = (text) => text.startsWith(`${sim.url}/pair/`);
    const startedAt = Date.now();
    const screen = startScreen(plumoTv, { DISPLAY: display }, sim.certPath, dir, dir, cleanups);
    const poll = pollWindowAndSplash(display);
    cleanups.push(async () => poll.stop());
    const pageAt = screen.stderr.waitFor(/production mode|staging mode/, { timeoutMs }).then(
      () => Date.now(),
      () => null,
    );
    // Screenshots take most of a core: they begin once the page runs (the
    // page draws its own splash and the QR code only later), so that they do
    // not slow the start of the program and its web process that they measure.
    await pageAt;
    const watch = watchScreen(display, join(dir, 'screen.ppm'), isGrant);
    const timer = setTimeout(() => watch.stop(), Math.max(0, startedAt + timeoutMs - Date.now()));
    const watched = await watch.done;
    clearTimeout(timer);
    poll.stop();
    const seen = {
      ...watched,
      ...(await poll.seen),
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
