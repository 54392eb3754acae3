// The floor: bench/glass/floor_receiver, the bare webrtcbin -> ximagesink
// pipeline, its window in the top-left corner at the picture's own size, or
// scaled to fill the screen as every full-screen receiver must (what scaling
// costs is part of the limit).
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { fittedRect } from '../../../tests/e2e/picture.js';
import { ProcessOutput } from '../../../tests/e2e/process-output.js';
import { SCREEN_SIZE, stopProcess } from '../../../tests/e2e/stack.js';
import { openScreenSession } from '../screen-session.js';

/** See startReceivingRun (bench/casting-session.js) for the fields of `run`; fullScreen scales the picture. */
export async function startFloor(run, { fullScreen = false } = {}) {
  const shownRect = fullScreen
    ? fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, run.picture, 0)
    : { x: 0, y: 0, width: run.picture.width, height: run.picture.height };
  const scale = fullScreen ? ['--scale-to', `${Math.round(shownRect.width)}x${Math.round(shownRect.height)}`] : [];
  const child = spawn(run.binaries.floorReceiver, ['--codec', run.codec, ...scale], {
    env: { ...process.env, ...run.env },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const output = new ProcessOutput(child.stdout, join(run.dir, 'floor.log'));
  const tell = (message) => child.stdin.write(`${JSON.stringify(message)}\n`);
  const messages = (type) =>
    output
      .matching(/^\{/)
      .map((line) => JSON.parse(line))
      .filter((m) => m.type === type);
  let session;
  const close = async () => {
    session?.close();
    await stopProcess(child);
  };
  try {
    const phone = await run.phones.addPhone({
      ...run.phoneOptions,
      role: 'primary',
      announce: false,
    });
    const candidateListeners = [];
    let candidatesPassed = 0;
    const passCandidates = () => {
      const candidates = messages('candidate');
      for (const { candidate, sdpMLineIndex } of candidates.slice(candidatesPassed)) {
        candidateListeners.forEach((listen) => listen({ candidate, sdpMid: null, sdpMLineIndex }));
      }
      candidatesPassed = candidates.length;
    };
    child.stdout.on('data', () => setImmediate(passCandidates));
    session = await openScreenSession({
      sim: run.sim,
      phone,
      log: run.log,
      receiver: {
        offer: async () => JSON.parse(await output.waitFor(/"type":"offer"/)).sdp,
        answer: (sdp) => tell({ type: 'answer', sdp }),
        addCandidate: ({ candidate, sdpMLineIndex }) => tell({ type: 'candidate', candidate, sdpMLineIndex }),
        onCandidate: (listen) => candidateListeners.push(listen),
      },
    });
    return {
      pid: child.pid,
      phone,
      rect: { x: 0, y: 0, width: shownRect.width, height: shownRect.height },
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}
