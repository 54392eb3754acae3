// plumo-tv as a Wayland client, on the OpenGL path a Wayland box takes:
// weston (its X11 backend, software renderer) shows its output full size on
// the bench's X screen, where the grabber reads every receiver's picture, so
// the figures include the compositor's pass. The CPU figures are plumo-tv's
// process tree alone, as for the other receivers: weston's own is not in them.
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
    const wayland = await startWeston(SCREEN_SIZE, cleanups, stopProcess, { xDisplay: run.display });
    const shown = await startPlumoTv({ ...run, env: { ...run.env, ...wayland, DISPLAY: '', GDK_BACKEND: 'wayland' } });
    return {
      ...shown,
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
