// A private Wayland compositor for a scenario: weston's headless backend with
// its software renderer, the size of the scenario's screen, and its debug
// protocol on so that weston-screenshooter can read the whole output back.
// Weston's default desktop shell places a full-screen window at the output's
// origin, as a TV shows it. (Its kiosk shell in weston 10 never composites
// anything on the headless backend: every screenshot there is black.)
import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const SOCKET = 'wayland-plumo';

/**
 * Starts weston on an output of size; its stop goes on cleanups. Resolves
 * with {environment (what its clients need: WAYLAND_DISPLAY, XDG_RUNTIME_DIR),
 * pid}.
 * options.xDisplay: show the output in a window on that X display instead
 * (weston's X11 backend; with no window manager the window lies at the X
 * screen's origin), for tools that read the X screen.
 */
export async function startWeston(size, cleanups, stopProcess, { xDisplay } = {}) {
  const runtimeDir = await mkdtemp(join(tmpdir(), 'plumo-weston-'));
  await chmod(runtimeDir, 0o700);
  cleanups.push(() => rm(runtimeDir, { recursive: true, force: true }));
  const environment = { WAYLAND_DISPLAY: SOCKET, XDG_RUNTIME_DIR: runtimeDir };
  const backend = xDisplay ? ['--backend=x11-backend.so'] : ['--backend=headless-backend.so', '--debug'];
  const weston = spawn(
    'weston',
    [
      ...backend,
      '--use-pixman',
      `--width=${size.width}`,
      `--height=${size.height}`,
      `--socket=${SOCKET}`,
      '--no-config',
    ],
    { env: { ...process.env, ...environment, ...(xDisplay ? { DISPLAY: xDisplay } : {}) }, stdio: 'ignore' },
  );
  cleanups.push(() => stopProcess(weston));
  const socket = join(runtimeDir, SOCKET);
  for (let tries = 0; tries < 100 && !existsSync(socket); tries++) await new Promise((r) => setTimeout(r, 100));
  if (!existsSync(socket)) throw new Error('weston did not open its socket');
  return { environment, pid: weston.pid };
}

/**
 * Writes a PNG of weston's whole output to path. weston-screenshooter saves
 * into its working directory under a name of its own (to the second), so
 * each shot gets a directory of its own.
 */
export async function westonScreenshot(environment, path) {
  const dir = await mkdtemp(join(environment.XDG_RUNTIME_DIR, 'shot-'));
  try {
    await run('weston-screenshooter', [], { cwd: dir, env: { ...process.env, ...environment } });
    const [name] = await readdir(dir);
    if (!name) throw new Error('weston-screenshooter saved no screenshot');
    await copyFile(join(dir, name), path);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
