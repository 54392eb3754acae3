// plumo-tv as the receiver under test: full screen on the bench's display,
// paired with the phone through the backend simulator as in real use.
import { BackendControl } from '../../../tools/backend-sim/control-client.js';
import { fittedRect } from '../../../tests/e2e/picture.js';
import { SCREEN_SIZE, startScreen, stopProcess, waitForPairingScreen } from '../../../tests/e2e/stack.js';

/** See startReceivingRun (bench/casting-session.js) for the fields of `run`; `args` are more plumo-tv options. */
export async function startPlumoTv(run, args = []) {
  const screen = startScreen(run.binaries.plumoTv, run.env, run.sim.certPath, run.dir, run.dir, [], { args });
  try {
    await waitForPairingScreen({ control: new BackendControl(run.sim.controlUrl) });
    const phone = await run.phones.addPhone({ ...run.phoneOptions, role: 'primary' });
    return {
      screen,
      pid: screen.process.pid,
      phone,
      rect: fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, run.picture, 0),
      close: () => stopProcess(screen.process),
    };
  } catch (error) {
    await stopProcess(screen.process);
    throw error;
  }
}
