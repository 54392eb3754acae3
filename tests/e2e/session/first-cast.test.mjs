// The first real cast: plumo-tv (under its own Xvfb) runs the primary session
// of the session test page against the backend simulator, and a simulated
// phone in headless Chromium negotiates with the host's native receiver until
// the ICE connection stands and both of the phone's tracks have arrived.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';
import { startBackendSim } from '../../../tools/backend-sim/index.js';
import { BackendControl } from '../../../tools/backend-sim/control-client.js';
import { serveFolder, startPhoneSim } from '../../../tools/phone-sim/index.js';
import { buildSessionPage } from './build-session-page.mjs';

const PLUMO_TV = process.env.PLUMO_TV;
const RUN_UNDER_XVFB = fileURLToPath(new URL('../../run-under-xvfb', import.meta.url));
const PHONE_IP = '10.20.30.40';
const TOKEN = 'first-cast-token';
const TAG = '[NativeSessionTransport:primary]';

let dir;
let sim;
let page;
let phones;
let screen;

before(async () => {
  assert.ok(PLUMO_TV, 'PLUMO_TV must name the plumo-tv executable');
  dir = await mkdtemp(join(tmpdir(), 'plumo-first-cast-'));
  sim = await startBackendSim({ port: 0, controlPort: 0, stunPort: 0, cert: join(dir, 'cert.pem'), quiet: true });
  await buildSessionPage(join(dir, 'page'), new URL(sim.url).host);
  page = await serveFolder(join(dir, 'page'));
  phones = await startPhoneSim({ backendWsUrl: sim.wsUrl, certPem: sim.certPem });
});

after(async () => {
  await screen?.stop();
  await phones?.close();
  await page?.close();
  await sim?.close();
  if (dir) await rm(dir, { recursive: true, force: true });
});

/** Runs plumo-tv on a private X display; collects its standard output lines. */
function startScreen(url) {
  const child = spawn(
    RUN_UNDER_XVFB,
    [
      '--screen',
      '1280x720x24',
      PLUMO_TV,
      '--dev-windowed',
      `--dev-url=${url}`,
      `--dev-trust-certificate=127.0.0.1=${sim.certPath}`,
      `--dev-data-dir=${join(dir, 'data')}`,
      '--dev-ice-loopback',
    ],
    { stdio: ['ignore', 'pipe', 'pipe'], detached: true },
  );
  const lines = [];
  const waiters = new Set();
  const onLine = (line) => {
    lines.push(line);
    for (const waiter of waiters) waiter();
  };
  createInterface({ input: child.stdout }).on('line', onLine);
  createInterface({ input: child.stderr }).on('line', (line) => lines.push(`stderr: ${line}`));
  return {
    lines,
    /** Resolves with the first line that contains text; rejects early on a line that isFailure. */
    waitForLine(text, timeoutMs, isFailure) {
      return new Promise((resolve, reject) => {
        const check = () => {
          const failure = lines.find(isFailure);
          const found = lines.find((line) => line.includes(text));
          if (failure === undefined && found === undefined) return;
          cleanup();
          if (failure === undefined) resolve(found);
          else reject(new Error(`"${failure}" while waiting for "${text}"; output:\n${lines.join('\n')}`));
        };
        const timer = setTimeout(() => {
          cleanup();
          reject(new Error(`no line with "${text}" after ${timeoutMs} ms; output:\n${lines.join('\n')}`));
        }, timeoutMs);
        const cleanup = () => {
          clearTimeout(timer);
          waiters.delete(check);
        };
        waiters.add(check);
        check();
      });
    },
    stop() {
      return new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        child.once('exit', () => resolve());
        process.kill(-child.pid, 'SIGTERM');
      });
    },
  };
}

test('a phone casts to the native receiver through the session code', async () => {
  const phone = await phones.addPhone({ privateIP: PHONE_IP, role: 'primary', token: TOKEN, announce: false });
  const query = new URLSearchParams({ ip: PHONE_IP, token: TOKEN, room_id: 'room-1' });
  screen = startScreen(`${page.url}/index.html?${query}`);

  const isFailure = (line) => line.includes(TAG) && /failed|Could not|error/i.test(line);
  const waitFor = (text) => screen.waitForLine(text, 60000, isFailure);
  await waitFor(`${TAG} webrtc_ready → creating native peer connection`);
  await waitFor(`${TAG} Local SDP created`);
  await waitFor(`${TAG} Remote SDP set`);
  await waitFor(`${TAG} Track received: video`);
  await waitFor(`${TAG} Track received: audio`);
  await waitFor(`${TAG} attach_video_layer succeeded`);
  await waitFor('[session-page] media ready');
  await waitFor('[session-page] connected');
  await phone.waitFor((status) => status.peer === 'connected', { what: 'the phone peer connected' });

  const control = new BackendControl(sim.controlUrl);
  // The first connection-state report goes out a second after the socket
  // opened, which a fast negotiation may beat.
  const sentIds = async () => new Set((await control.sent({ role: 'primary', privateIP: PHONE_IP })).map((e) => e.id));
  const expected = ['connection_state', 'initwebrtc', 'icecandidate'];
  const ids = await control
    .waitFor(
      async () => {
        const seen = await sentIds();
        return expected.every((id) => seen.has(id)) && seen;
      },
      { timeoutMs: 5000, what: 'the session messages' },
    )
    .catch(() => sentIds());
  for (const id of expected) assert.ok(ids.has(id), `screen sent ${id}`);
  assert.deepEqual(screen.lines.filter(isFailure), []);
});
