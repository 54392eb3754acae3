// plumo-tv as a Wayland client, on the path a Wayland box takes (the
// subsurface with software OpenGL, unless the run's environment forces one):
// weston (its X11 backend, software renderer) shows its output full size on
// the bench's X screen, where the grabber reads every receiver's picture, so
// the figures include the compositor's pass. Weston's CPU counts with the X
// server's (displayServerPids), the display side of the run.
import { SCREEN_SIZE, stopProcess } from '../../../tests/e2e/stack.js';
import { startWeston } from '../../../tests/e2e/weston.js';
import { startPlumoTv } from './plumo-tv.js';

/** See startReceivingRun (bench/casting-session.js) for the fields of `run`. */
export async function startPlumoTvOnWeston(run) {
  const cleanups = [];
  const closeWeston = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => undefined);
  };
  try {
    const weston = await startWeston(SCREEN_SIZE, cleanups, stopProcess, { xDisplay: run.display });
    const env = { ...run.env, ...weston.environment, DISPLAY: '', GDK_BACKEND: 'wayland' };
    const shown = await startPlumoTv({ ...run, env });
    return {
      ...shown,
      displayServerPids: [weston.pid],
      async close() {
        await shown.close();
        await closeWeston();
      },
    };
  } catch (error) {
    await closeWeston();
    throw error;
  }
}
