// The many-casts benchmark's driver (started by ./run inside a private network
// namespace): the real plumo-tv on its pairing screen, and casts one after
// another as a box in a bar sees them. Each cast: the phone announces itself,
// its picture shows (timed by the stripe grabber from the announcement), it
// casts for a while, leaves and the backend ends its session, and the screen
// is back home; every tenth cast is a split screen with a second phone.
// After each cast it samples the whole process tree's memory and plumo-tv's
// descriptors and threads. At the end it prints a row per ten casts and the
// limits' verdicts, and exits 1 when a limit is passed.
import { writeSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { BackendControl } from '../../tools/backend-sim/control-client.js';
import { startPhoneSim } from '../../tools/phone-sim/index.js';
import { startAudioOutput } from '../../tests/e2e/audio-output.js';
import { fittedRect } from '../../tests/e2e/picture.js';
import {
  SCREEN_SIZE,
  sleep,
  startLocalBackend,
  startScreen,
  startXvfb,
  waitForPairingScreen,
} from '../../tests/e2e/stack.js';
import { exited, inRunFolder, parseCastingArgs } from '../casting-session.js';
import { startStripeGrabber } from '../glass/stripe-grabber.js';
import { sampleProcess } from '../soak/process-sample.js';
import { castsSummary, castsTables } from './casts-figures.js';

const TABLE_FD = Number(process.env.BENCH_TABLE_FD ?? 1);
const LISTEN = '/v2/castscreen/listen';
const WHOLE_SCREEN = { x: 0, y: 0, ...SCREEN_SIZE };
const HALF = SCREEN_SIZE.width / 2;
const RIGHT_PANE = { x: HALF, y: 0, width: HALF, height: SCREEN_SIZE.height };
const LEFT_PANE = { x: 0, y: 0, width: HALF, height: SCREEN_SIZE.height };
const STEP_TIMEOUT_MS = 60000;
// Four grabs a frame at 60 frames a second.
const GRAB_PERIOD_US = 4000;

function options() {
  const chosen = parseCastingArgs({
    usage: `usage: bench/casts/run [options]
  --casts N         how many casts in a row (default 200)
  --seconds S       how long each phone casts once its picture shows (default 30)
  --split-every K   every K-th cast is a split screen with a second phone (default 10)`,
    options: {
      casts: { type: 'string', default: '200' },
      seconds: { type: 'string', default: '30' },
      'split-every': { type: 'string', default: '10' },
    },
    problems: (values) => [
      ...(Number(values.casts) >= 1 ? [] : ['--casts takes a number of at least 1']),
      ...(Number(values.seconds) >= 0 ? [] : ['--seconds takes a number']),
      ...(Number(values['split-every']) >= 1 ? [] : ['--split-every takes a number of at least 1']),
    ],
  });
  return {
    ...chosen,
    casts: Number(chosen.values.casts),
    seconds: Number(chosen.values.seconds),
    splitEvery: Number(chosen.values['split-every']),
  };
}

/** Everything a run casts to: the screen, the backend and its control, the phones. */
async function startScreenAndPhones(chosen, dir, cleanups) {
  const display = await startXvfb(cleanups);
  const audio = await startAudioOutput(dir);
  cleanups.push(() => audio.close());
  const sim = await startLocalBackend(dir, cleanups);
  const control = new BackendControl(sim.controlUrl);
  const screen = startScreen(
    chosen.binaries.plumoTv,
    { DISPLAY: display, ...audio.env },
    sim.certPath,
    dir,
    dir,
    cleanups,
  );
  const phoneSim = await startPhoneSim({ backendWsUrl: sim.wsUrl, certPem: sim.certPem });
  cleanups.push(() => phoneSim.close());
  await waitForPairingScreen({ control });
  return { display, control, screen, phoneSim, phones: {} };
}

/** Polls the grabber until it has seen a frame the phone stamped at or after sinceMs; that sighting. */
async function firstFrameSince(grabber, sinceMs) {
  for (const deadline = Date.now() + STEP_TIMEOUT_MS; Date.now() < deadline; await sleep(20)) {
    // Whatever else reads as a stripe on the home screen carries no recent stamp.
    const seen = grabber.sightings().find((s) => s.stampMs >= sinceMs && s.stampMs <= s.shownMs);
    if (seen) return seen;
  }
  throw new Error(`no picture within ${STEP_TIMEOUT_MS} ms`);
}

/**
 * Announces the phone (opening it the first time, which announces it as its page becomes ready)
 * and resolves with how many ms after the announcement its picture first showed in rect.
 */
async function announceAndTime(run, role, privateIP, rect, chosen, dir) {
  const grabber = startStripeGrabber({
    binary: chosen.binaries.stripeGrabber,
    display: run.display,
    rect,
    periodUs: GRAB_PERIOD_US,
    logPath: join(dir, `grabber-${role}.log`),
  });
  try {
    const announcedMs = Date.now();
    if (run.phones[role]) {
      await run.phones[role].join();
    } else {
      run.phones[role] = await run.phoneSim.addPhone({ privateIP, role, ...chosen.picture });
    }
    return (await firstFrameSince(grabber, announcedMs)).shownMs - announcedMs;
  } finally {
    await grabber.stop();
  }
}

/** One cast from announcement to the screen back home; resolves with its record. */
async function castOnce(run, cast, split, seconds, chosen, dir) {
  const { control, screen } = run;
  const listensBefore = (await control.requests({ path: LISTEN })).length;
  const destroyedBefore = screen.stderr.matching(/^\[PlumoReceiver\] Destroyed$/).length;
  const picture = chosen.picture;
  const pictureAfterMs = [
    await announceAndTime(run, 'primary', '192.168.1.20', fittedRect(WHOLE_SCREEN, picture, 0), chosen, dir),
  ];
  const casting = [run.phones.primary];
  if (split) {
    await run.phones.primary.setState({ layoutType: 'splitscreen' });
    pictureAfterMs.push(
      await announceAndTime(run, 'secondary', '192.168.1.21', fittedRect(RIGHT_PANE, picture, 0), chosen, dir),
    );
    casting.push(run.phones.secondary);
  }
  await sleep(seconds * 1000);
  // Next time the primary phone starts on the whole screen again.
  if (split) await run.phones.primary.setState({ layoutType: 'none' });
  for (const phone of casting.reverse()) await phone.leave();
  await control.drop({ socket: 'session' });
  await control.waitFor(async (c) => (await c.requests({ path: LISTEN })).length > listensBefore, {
    timeoutMs: STEP_TIMEOUT_MS,
    what: 'the home screen listening for phones again',
  });
  for (const deadline = Date.now() + STEP_TIMEOUT_MS; ; await sleep(100)) {
    const destroyed = screen.stderr.matching(/^\[PlumoReceiver\] Destroyed$/).length - destroyedBefore;
    if (destroyed >= casting.length) break;
    if (Date.now() > deadline) throw new Error(`cast ${cast}: ${destroyed} of ${casting.length} receivers destroyed`);
  }
  if (exited(screen.process)) throw new Error(`plumo-tv exited during cast ${cast}`);
  return { cast, split, pictureAfterMs, sample: { atMs: Date.now(), ...sampleProcess(screen.process.pid) } };
}

async function castMany(chosen, dir, cleanups, log) {
  const run = await startScreenAndPhones(chosen, dir, cleanups);
  // A first split-screen cast, not counted, opens both phones' pages: later
  // casts time the picture from a phone's announcement alone.
  await castOnce(run, 0, true, 0, chosen, dir);
  const createdBefore = run.screen.stderr.matching(/^\[PlumoReceiver\] Created /).length;
  const destroyedBefore = run.screen.stderr.matching(/^\[PlumoReceiver\] Destroyed$/).length;
  const casts = [];
  for (let cast = 1; cast <= chosen.casts; cast++) {
    const record = await castOnce(run, cast, cast % chosen.splitEvery === 0, chosen.seconds, chosen, dir);
    casts.push(record);
    const { sample } = record;
    log(
      `cast ${cast}${record.split ? ' (split)' : ''}: picture after ${record.pictureAfterMs.map(Math.round).join(' and ')} ms; ` +
        `tree RSS ${(sample.treeRssKb / 1024).toFixed(1)} MB (web process ${(sample.webRssKb / 1024).toFixed(1)} MB), ${sample.descriptors} fds, ${sample.threads} threads`,
    );
  }
  const stderr = run.screen.stderr;
  return {
    casts,
    created: stderr.matching(/^\[PlumoReceiver\] Created /).length - createdBefore,
    destroyed: stderr.matching(/^\[PlumoReceiver\] Destroyed$/).length - destroyedBefore,
  };
}

async function main() {
  const chosen = options();
  const log = (line) => console.error(`casts: ${line}`);
  const run = await inRunFolder('casts', chosen.keep, log, (dir, cleanups) => castMany(chosen, dir, cleanups, log));
  const summary = castsSummary(run);
  if (chosen.json) await writeFile(chosen.json, JSON.stringify({ ...run, summary }, null, 1));
  writeSync(TABLE_FD, `${castsTables(summary)}\n`);
  process.exitCode = summary.passed ? 0 : 1;
}

main().catch((error) => {
  console.error(`casts bench: ${error.stack ?? error.message}`);
  process.exit(2);
});
