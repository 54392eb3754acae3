// A receiver on a private display and audio output, paired through the
// backend simulator with one browser phone that casts its stamped test
// picture, and the stripe grabber watching the picture on the screen: the
// setup every casting benchmark shares. The receiver is the real plumo-tv
// unless a benchmark compares it with a reference (glass to glass, the
// impaired network). Everything it starts goes on `cleanups`.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startPhoneSim } from '../tools/phone-sim/index.js';
import { startAudioOutput } from '../tests/e2e/audio-output.js';
import { Screenshots } from '../tests/e2e/screenshots.js';
import { SCREEN_SIZE, startLocalBackend, startXvfb } from '../tests/e2e/stack.js';
import { startGstPhones } from './glass/gst-phone.js';
import { startPipeWireOutput } from './glass/pipewire-output.js';
import { RECEIVERS } from './glass/receivers/index.js';
import { startStripeGrabber } from './glass/stripe-grabber.js';

const ROOT = fileURLToPath(new URL('../', import.meta.url));
const PHONE_IP = '192.168.1.20';
const PICTURES = {
  '720p30': { width: 1280, height: 720, fps: 30 },
  '1080p60': { width: 1920, height: 1080, fps: 60 },
};

// The command-line options every casting benchmark takes.
const CASTING_OPTIONS = {
  picture: { type: 'string', default: '720p30' },
  'plumo-tv': { type: 'string', default: `${ROOT}build/host/plumo-tv` },
  build: { type: 'string', default: `${ROOT}build` },
  json: { type: 'string' },
  keep: { type: 'boolean', default: false },
  help: { type: 'boolean', default: false },
};
const CASTING_USAGE = `  --picture P       ${Object.keys(PICTURES).join(' or ')} (default 720p30)
  --plumo-tv PATH   the plumo-tv to run (default build/host/plumo-tv)
  --build DIR       the build tree with the bench programs (default build)
  --json PATH       also write everything measured as JSON
  --keep            keep the run's logs (in a folder under the temporary directory)`;

/**
 * Reads the command line: a benchmark's own options (parseArgs form) and the casting ones.
 * usage: the benchmark's usage lines; problems(values): texts of what is wrong with its own.
 * Prints the usage and exits on --help or a problem; answers {values, picture, binaries, json, keep}.
 */
export function parseCastingArgs({ usage, options, problems }) {
  const { values } = parseArgs({ options: { ...options, ...CASTING_OPTIONS } });
  const bad = [...problems(values), ...(PICTURES[values.picture] ? [] : [`unknown picture ${values.picture}`])];
  if (values.help || bad.length > 0) {
    console.error([...bad, usage, CASTING_USAGE].join('\n'));
    process.exit(values.help ? 0 : 2);
  }
  return {
    values,
    picture: PICTURES[values.picture],
    binaries: {
      plumoTv: values['plumo-tv'],
      stripeGrabber: `${values.build.replace(/\/$/, '')}/bench/glass/stripe_grabber`,
    },
    json: values.json,
    keep: values.keep,
  };
}

/**
 * Runs body(dir, cleanups) with a fresh folder for the run's logs and state, then runs the
 * cleanups in reverse and removes the folder (unless keep). Resolves with what body resolves.
 */
export async function inRunFolder(name, keep, log, body) {
  const dir = await mkdtemp(join(tmpdir(), `plumo-${name}-`));
  const cleanups = keep ? [] : [() => rm(dir, { recursive: true, force: true })];
  try {
    return await body(dir, cleanups);
  } finally {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => undefined);
    if (keep) log(`logs kept in ${dir}`);
  }
}
/**
 * receiver: a RECEIVERS key; codec: the one a reference receiver offers ('H264' | 'VP8'); sender: the
 * phone, 'browser' (the phone simulator's page) or 'gst' (bench/glass/gst_phone); phoneOptions:
 * more of the phone's options (its sound, how it sends); picture {width, height, fps}; binaries
 * {plumoTv, stripeGrabber, floorReceiver, gstPhone}; grabPeriodUs between grabs (the grabber's own when not
 * given); audioServer: what the receiver plays to, 'pulseaudio' (default) or 'pipewire' (its Pulse
 * server); logs and state go to dir. Resolves once the first frame has shown, with {display, audio (see
 * startAudioOutput), shown (see receivers/index.js), phone, grabber}.
 */
export async function startReceivingRun({
  receiver,
  codec,
  sender = 'browser',
  phoneOptions,
  picture,
  binaries,
  grabPeriodUs,
  audioServer = 'pulseaudio',
  dir,
  cleanups,
  log,
}) {
  const display = await startXvfb(cleanups);
  const audio = await (audioServer === 'pipewire' ? startPipeWireOutput : startAudioOutput)(dir);
  cleanups.push(() => audio.close());
  const sim = await startLocalBackend(dir, cleanups);
  const phones =
    sender === 'gst'
      ? startGstPhones({ sim, binary: binaries.gstPhone, dir, onLog: log })
      : await startPhoneSim({ backendWsUrl: sim.wsUrl, certPem: sim.certPem });
  cleanups.push(() => phones.close());
  // The run a receiver starts on: where it logs, the display and sound it plays to, the backend simulator
  // and phones to pair with, and the phone's options for addPhone.
  const shown = await RECEIVERS[receiver]({
    dir,
    display,
    env: { DISPLAY: display, ...audio.env },
    sim,
    phones,
    codec,
    picture,
    binaries,
    log,
    phoneOptions: { privateIP: PHONE_IP, ...picture, ...phoneOptions },
  });
  cleanups.push(() => shown.close());
  await shown.phone.waitForStreaming({ timeoutMs: 60000 });
  const grabber = startStripeGrabber({
    binary: binaries.stripeGrabber,
    display,
    rect: shown.rect,
    periodUs: grabPeriodUs,
    logPath: join(dir, 'grabber.log'),
  });
  cleanups.push(() => grabber.stop());
  await grabber.firstSighting(60000).catch(async (error) => {
    const shot = await new Screenshots(display, dir, SCREEN_SIZE).take('no-picture').catch(() => undefined);
    throw new Error(`${receiver}: ${error.message}${shot ? ` (screen: ${shot.path})` : ''}`);
  });
  return { display, audio, shown, phone: shown.phone, grabber };
}

// Four grabs a frame at 60 frames a second: every frame shown is seen, at a
// fraction of the grabber's full rate (the runs are long and the machine shared).
const GRAB_PERIOD_US = 4000;

/**
 * A long casting run: receiver (default plumo-tv) casting from a phone that sends as phones do
 * (H.264); binaries {plumoTv, stripeGrabber}; picture {width, height, fps}; logs and state go to dir.
 * Resolves once the first frame has shown, with {screen (plumo-tv's, see startScreen; null for
 * another receiver), phone, grabber}.
 */
export async function startCastingSession({ receiver = 'plumo-tv', binaries, picture, dir, cleanups, log = () => {} }) {
  const run = await startReceivingRun({
    receiver,
    codec: 'H264',
    phoneOptions: {},
    picture,
    binaries,
    grabPeriodUs: GRAB_PERIOD_US,
    dir,
    cleanups,
    log,
  });
  return {
    screen: run.shown.screen ?? null,
    phone: run.phone,
    grabber: run.grabber,
  };
}

/** True once the child process has exited. */
export const exited = (child) => child.exitCode !== null || child.signalCode !== null;
