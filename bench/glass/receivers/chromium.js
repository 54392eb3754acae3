// Chromium as the reference receiver: a kiosk window filling the bench's
// display (not headless, so it draws through the same X server as plumo-tv)
// with the phone's stream in a full-window <video>, sound on unless video
// only. Started by us
// rather than by Playwright, which opens its pages in windows of its own
// making that ignore kiosk mode; Playwright attaches over the DevTools
// protocol to signal through the page.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CHROMIUM, serveFolder, WEBRTC_SWITCHES } from '../../../tools/phone-sim/index.js';
import { fittedRect } from '../../../tests/e2e/picture.js';
import { ProcessOutput } from '../../../tests/e2e/process-output.js';
import { SCREEN_SIZE, stopProcess } from '../../../tests/e2e/stack.js';
import { openScreenSession } from '../screen-session.js';
import { chromium } from '../tools-packages.js';

const PAGE_FOLDER = fileURLToPath(new URL('../receiver-page', import.meta.url));

/** See startReceivingRun (bench/casting-session.js) for the fields of `run`; audio: whether it takes the sound. */
export async function startChromium(run, { audio = true } = {}) {
  const closers = [];
  const close = async () => {
    for (const closer of closers.reverse()) await closer().catch(() => undefined);
  };
  try {
    const pages = await serveFolder(PAGE_FOLDER);
    closers.push(() => pages.close());
    const child = spawn(
      CHROMIUM,
      [
        ...WEBRTC_SWITCHES,
        '--kiosk',
        '--window-position=0,0',
        `--window-size=${SCREEN_SIZE.width},${SCREEN_SIZE.height}`,
        `--user-data-dir=${join(run.dir, 'chromium-receiver')}`,
        '--remote-debugging-port=0',
        `${pages.url}/index.html`,
      ],
      { env: { ...process.env, ...run.env }, stdio: ['ignore', 'ignore', 'pipe'] },
    );
    closers.push(() => stopProcess(child));
    const stderr = new ProcessOutput(child.stderr, join(run.dir, 'chromium-receiver.log'));
    const endpoint = (await stderr.waitFor(/^DevTools listening on ws:/)).replace('DevTools listening on ', '');
    const browser = await chromium.connectOverCDP(endpoint);
    const page = browser.contexts()[0].pages()[0];
    page.on('console', (message) => run.log(`[chromium receiver] ${message.text()}`));
    await page.waitForFunction(() => window.receiver !== undefined);

    const phone = await run.phones.addPhone({ ...run.phoneOptions, role: 'primary', announce: false });
    const candidateListeners = [];
    await page.exposeFunction('sendCandidate', (candidate) =>
      candidateListeners.forEach((listen) => listen(candidate)),
    );
    const session = await openScreenSession({
      sim: run.sim,
      phone,
      log: run.log,
      receiver: {
        offer: () =>
          page.evaluate(({ codec, withAudio }) => window.receiver.offer(codec, { audio: withAudio }), {
            codec: run.codec,
            withAudio: audio,
          }),
        answer: (sdp) => page.evaluate((text) => window.receiver.answer(text), sdp),
        addCandidate: (candidate) => page.evaluate((c) => window.receiver.addCandidate(c), candidate),
        onCandidate: (listen) => candidateListeners.push(listen),
      },
    });
    closers.push(async () => session.close());
    return { pid: child.pid, phone, rect: fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, run.picture, 0), close };
  } catch (error) {
    await close();
    throw error;
  }
}
