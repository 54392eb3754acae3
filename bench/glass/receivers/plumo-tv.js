// plumo-tv as the receiver under test: full screen on the bench's display,
// paired with the phone through the backend simulator as in real use. Its
// audio sink's warnings are on, so that each underflow the audio server
// reports (the device buffer ran dry: a gap in the sound) is counted.
import { BackendControl } from '../../../tools/backend-sim/control-client.js';
import { fittedRect } from '../../../tests/e2e/picture.js';
import { SCREEN_SIZE, startScreen, stopProcess, waitForPairingScreen } from '../../../tests/e2e/stack.js';

// pulsesink's warning on each underflow the server reports (PulseAudio, and PipeWire's Pulse server alike).
const AUDIO_UNDERFLOW = /pulsesink.*Got underflow/;

/** See startReceivingRun (bench/casting-session.js) for the fields of `run`; `args` are more plumo-tv options. */
export async function startPlumoTv(run, args = []) {
  // Ahead of any categories the caller asks for, which then win.
  const gstDebug = ['pulse:2', process.env.GST_DEBUG].filter(Boolean).join(',');
  const env = { ...run.env, GST_DEBUG: gstDebug };
  const screen = startScreen(run.binaries.plumoTv, env, run.sim.certPath, run.dir, run.dir, [], { args });
  try {
    await waitForPairingScreen({ control: new BackendControl(run.sim.controlUrl) });
    const phone = await run.phones.addPhone({ ...run.phoneOptions, role: 'primary' });
    return {
      screen,
      pid: screen.process.pid,
      phone,
      rect: fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, run.picture, 0),
      audioUnderruns: () => screen.stderr.matching(AUDIO_UNDERFLOW).length,
      close: () => stopProcess(screen.process),
    };
  } catch (error) {
    await stopProcess(screen.process);
    throw error;
  }
}
