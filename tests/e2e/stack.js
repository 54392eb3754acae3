// The whole system for one end-to-end scenario: a private Xvfb (or, with
// PLUMO_E2E_DISPLAY=wayland, a private headless weston), the backend
// simulator on the ports the page's local profile names, the real plumo-tv
// against it, and simulated phones in headless Chromium. Everything a
// scenario starts is stopped by close(), in reverse order.
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { startBackendSim } from '../../tools/backend-sim/index.js';
import { BackendControl } from '../../tools/backend-sim/control-client.js';
import { startPhoneSim } from '../../tools/phone-sim/index.js';
import { ProcessOutput } from './process-output.js';
import { Screenshots } from './screenshots.js';
import { startAudioOutput } from './audio-output.js';
import { startScreenSaver } from './screen-saver.js';
import { startWeston } from './weston.js';

// The page's local profile talks to these; the scenarios hold a CTest
// resource lock so that only one runs at a time.
const BACKEND_PORT = 47443;
const CONTROL_PORT = 47480;
const PRIVATE_XVFB = fileURLToPath(new URL('../private-xvfb', import.meta.url));
export const SCREEN_SIZE = { width: 1920, height: 1080 };
/** Whether the scenario's screen is a Wayland compositor rather than an X server. */
export const ON_WAYLAND = process.env.PLUMO_E2E_DISPLAY === 'wayland';

/**
 * settings: backend simulator settings in force before the screen starts (for example {outage: true}).
 * wrapper: a command (and its options) that plumo-tv runs under, for example ['unshare', '--ipc'].
 */
export async function startStack({ name, configRows = [], settings = {}, wrapper = [] }) {
  const plumoTv = process.env.PLUMO_TV;
  if (!plumoTv) throw new Error('PLUMO_TV must name the plumo-tv executable');
  const dir = await mkdtemp(join(tmpdir(), `plumo-e2e-${name}-`));
  const cleanups = [() => rm(dir, { recursive: true, force: true })];
  const stack = {
    dir,
    async close() {
      for (const cleanup of cleanups.reverse()) await cleanup().catch(() => undefined);
    },
  };
  try {
    const display = ON_WAYLAND
      ? (await startWeston(SCREEN_SIZE, cleanups, stopProcess)).environment
      : await startXvfb(cleanups);
    const sim = await startLocalBackend(dir, cleanups);
    stack.sim = sim;
    stack.control = new BackendControl(sim.controlUrl);
    await stack.control.setConfigRows(configRows);
    if (Object.keys(settings).length > 0) await stack.control.updateSettings(settings);
    stack.screenSaver = await startScreenSaver();
    cleanups.push(() => stack.screenSaver.close());
    stack.audio = await startAudioOutput(dir);
    cleanups.push(() => stack.audio.close());
    const shotsDir = join(process.env.PLUMO_E2E_SHOTS ?? join(dir, 'shots'), name);
    await mkdir(shotsDir, { recursive: true });
    const environment = { ...displayEnvironment(display), ...stack.audio.env };
    stack.screen = startScreen(plumoTv, environment, sim.certPath, dir, shotsDir, cleanups, { wrapper });
    stack.shots = new Screenshots(display, shotsDir, SCREEN_SIZE);
    const phones = await startPhoneSim({ backendWsUrl: sim.wsUrl, certPem: sim.certPem });
    cleanups.push(() => phones.close());
    stack.phones = phones;
    return stack;
  } catch (error) {
    await stack.close();
    throw error;
  }
}

/** Starts the backend simulator on the ports of the page's local profile (certificate in dir); its stop goes on cleanups. */
export async function startLocalBackend(dir, cleanups) {
  const sim = await startBackendSim({
    port: BACKEND_PORT,
    controlPort: CONTROL_PORT,
    stunPort: 0,
    cert: join(dir, 'cert.pem'),
    quiet: true,
  });
  cleanups.push(() => sim.close());
  return sim;
}

/** Waits until the screen listens for phones and has asked for a pairing code. */
export function waitForPairingScreen(stack, timeoutMs = 60000) {
  return stack.control.waitFor(
    async (control) =>
      (await control.state()).listens.length > 0 && (await control.requests({ path: '/v2/pair/qr/issue' })).length > 0,
    { timeoutMs, what: 'the pairing screen' },
  );
}

/**
 * Starts a private Xvfb of SCREEN_SIZE through tests/private-xvfb, which takes a display number no
 * other run holds (in this network namespace or another); its stop goes on cleanups. Resolves with
 * its DISPLAY name once the server accepts clients.
 */
export async function startXvfb(cleanups) {
  const screen = `${SCREEN_SIZE.width}x${SCREEN_SIZE.height}x24`;
  const xvfb = spawn(PRIVATE_XVFB, [screen], { stdio: ['ignore', 'pipe', 'inherit'] });
  cleanups.push(() => stopProcess(xvfb));
  const number = await new Promise((resolve, reject) => {
    createInterface({ input: xvfb.stdout }).once('line', (line) => resolve(Number.parseInt(line, 10)));
    xvfb.once('exit', (code) => reject(new Error(`Xvfb did not start (private-xvfb ended with status ${code})`)));
  });
  return `:${number}`;
}

/** What plumo-tv needs to find its screen: an X display name or a weston's environment. */
function displayEnvironment(display) {
  if (typeof display === 'string') return { DISPLAY: display, GDK_BACKEND: 'x11' };
  return { ...display, DISPLAY: '', GDK_BACKEND: 'wayland' };
}

/** Starts plumo-tv; its output is kept in memory and in logDir. */
/** options.args: more command-line options for plumo-tv (for example ['--stats']); options.wrapper: as startStack's. */
export function startScreen(plumoTv, environment, certPath, dir, logDir, cleanups, { args = [], wrapper = [] } = {}) {
  const [command, ...commandArgs] = [...wrapper, plumoTv];
  const child = spawn(
    command,
    [
      ...commandArgs,
      `--dev-trust-certificate=127.0.0.1=${certPath}`,
      '--dev-ice-loopback',
      '--dev-page-console',
      `--dev-data-dir=${join(dir, 'web-data')}`,
      ...args,
    ],
    { env: { ...process.env, GDK_BACKEND: 'x11', ...environment }, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  cleanups.push(() => stopProcess(child));
  return {
    process: child,
    stdout: new ProcessOutput(child.stdout, join(logDir, 'plumo-tv.stdout.log')),
    stderr: new ProcessOutput(child.stderr, join(logDir, 'plumo-tv.stderr.log')),
  };
}

/** SIGTERM, then SIGKILL after 5 s; resolves once the child has exited. */
export async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(timer);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
