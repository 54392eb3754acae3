// The receivers the benchmarks compare, by name. Each starts on a run (see
// startReceivingRun in bench/casting-session.js), casts from the run's phone, and resolves with
// {pid (root of its process tree), phone, rect (where the picture shows), close()};
// plumo-tv also with its screen (process and output, see startScreen); one
// that brings a display server of its own names it in displayServerPids.
import { startChromium } from './chromium.js';
import { startFloor } from './floor.js';
import { startPlumoTv } from './plumo-tv.js';
import { startPlumoTvOnWeston } from './plumo-tv-weston.js';

export const RECEIVERS = {
  'plumo-tv': startPlumoTv,
  chromium: startChromium,
  // Chromium taking the video only: with sound it holds the picture back to play it in sync.
  'chromium-video': (run) => startChromium(run, { audio: false }),
  floor: startFloor,
  // The floor scaled to fill the screen, as the full-screen receivers show it.
  'floor-scaled': (run) => startFloor(run, { fullScreen: true }),
  // plumo-tv with no sound server to play to: what keeping the picture with the sound costs.
  'plumo-tv-no-audio': (run) => startPlumoTv({ ...run, env: { ...run.env, PULSE_SERVER: 'unix:/nonexistent' } }),
  // plumo-tv with its statistics panel over the picture: what the panel costs.
  'plumo-tv-stats': (run) => startPlumoTv(run, ['--stats']),
  // plumo-tv under a Wayland compositor (weston), on the path it picks there (with software
  // OpenGL, the subsurface of shared-memory buffers).
  'plumo-tv-weston': startPlumoTvOnWeston,
  // The same on the OpenGL path, which a Wayland box with a GPU takes: what the subsurface saves.
  'plumo-tv-weston-opengl': (run) =>
    startPlumoTvOnWeston({ ...run, env: { ...run.env, PLUMO_DISPLAY_PATH: 'opengl' } }),
};

/** The receivers a run compares unless told otherwise. */
export const DEFAULT_RECEIVERS = ['plumo-tv', 'chromium-video', 'floor-scaled', 'floor'];
