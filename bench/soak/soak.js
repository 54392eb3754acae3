// The soak benchmark's driver (started by ./run inside a private network
// namespace): the real plumo-tv paired with one phone that casts for the
// whole run. Every second it reads how many frames the phone sent; every
// 10 s it samples plumo-tv's memory, descriptors and threads; throughout, the
// stripe grabber notes each frame as it first shows on the screen and
// plumo-tv's log gives its jitter-buffer and skew figures. At the end it
// prints a row per minute and the limits' verdicts, and exits 1 when a limit
// is passed.
import { writeSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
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
import { firstShowings } from '../glass/glass-figures.js';
import { startStripeGrabber } from '../glass/stripe-grabber.js';
import { sampleProcess } from './process-sample.js';
import { parseFrameCount, parseLatencyLine, soakSummary, soakTables } from './soak-figures.js';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const PICTURES = {
  '720p30': { width: 1280, height: 720, fps: 30 },
  '1080p60': { width: 1920, height: 1080, fps: 60 },
};
const PHONE_IP = '192.168.1.20';
const SAMPLE_MS = 10000;
const POLL_MS = 1000;
// Four grabs a frame at 60 frames a second: every frame shown is seen, at a
// fraction of the grabber's full rate (the run is long and the machine shared).
const GRAB_PERIOD_US = 4000;
const TABLE_FD = Number(process.env.BENCH_TABLE_FD ?? 1);

const USAGE = `usage: bench/soak/run [options]
  --minutes M       how long the phone casts, measured from its first frame on the screen (default 60)
  --picture P       ${Object.keys(PICTURES).join(' or ')} (default 720p30)
  --plumo-tv PATH   the plumo-tv to run (default build/host/plumo-tv)
  --build DIR       the build tree with the bench programs (default build)
  --json PATH       also write every sample as JSON
  --keep            keep the run's logs (in a folder under the temporary directory)`;

function options() {
  const { values } = parseArgs({
    options: {
      minutes: { type: 'string', default: '60' },
      picture: { type: 'string', default: '720p30' },
      'plumo-tv': { type: 'string', default: `${ROOT}build/host/plumo-tv` },
      build: { type: 'string', default: `${ROOT}build` },
      json: { type: 'string' },
      keep: { type: 'boolean', default: false },
      help: { type: 'boolean', default: false },
    },
  });
  const minutes = Number(values.minutes);
  const bad = [
    ...(minutes >= 2 ? [] : ['--minutes takes a number of at least 2 (the first minute is the reference)']),
    ...(PICTURES[values.picture] ? [] : [`unknown picture ${values.picture}`]),
  ];
  if (values.help || bad.length > 0) {
    console.error([...bad, USAGE].join('\n'));
    process.exit(values.help ? 0 : 2);
  }
  return {
    minutes,
    picture: PICTURES[values.picture],
    plumoTv: values['plumo-tv'],
    stripeGrabber: `${values.build.replace(/\/$/, '')}/bench/glass/stripe_grabber`,
    json: values.json,
    keep: values.keep,
  };
}

/** Casts for the chosen time; resolves with the run's record for soakSummary. */
async function soak(chosen, dir, cleanups, log) {
  const display = await startXvfb(cleanups);
  const audio = await startAudioOutput(dir);
  cleanups.push(() => audio.close());
  const sim = await startLocalBackend(dir, cleanups);
  const screen = startScreen(chosen.plumoTv, { DISPLAY: display, ...audio.env }, sim.certPath, dir, dir, cleanups);
  await waitForPairingScreen({ control: new BackendControl(sim.controlUrl) });
  const phones = await startPhoneSim({ backendWsUrl: sim.wsUrl, certPem: sim.certPem });
  cleanups.push(() => phones.close());
  const phone = await phones.addPhone({ privateIP: PHONE_IP, role: 'primary', ...chosen.picture });
  await phone.waitForStreaming({ timeoutMs: 60000 });
  const grabber = startStripeGrabber({
    binary: chosen.stripeGrabber,
    display,
    rect: fittedRect({ x: 0, y: 0, ...SCREEN_SIZE }, chosen.picture, 0),
    periodUs: GRAB_PERIOD_US,
    logPath: join(dir, 'grabber.log'),
  });
  cleanups.push(() => grabber.stop());
  await grabber.firstSighting(60000);

  const pid = screen.process.pid;
  const startMs = Date.now();
  const endMs = startMs + chosen.minutes * 60000;
  const samples = [];
  const polls = [];
  log(
    `casting ${chosen.picture.width}x${chosen.picture.height} at ${chosen.picture.fps} fps for ${chosen.minutes} min`,
  );
  for (let next = startMs; Date.now() < endMs; next += POLL_MS) {
    const framesSent = (await phone.status()).video?.framesSent ?? 0;
    polls.push({ atMs: Date.now(), framesSent });
    if (polls.length % (SAMPLE_MS / POLL_MS) === 1) {
      if (screen.process.exitCode !== null || screen.process.signalCode !== null) throw new Error('plumo-tv exited');
      const sample = { atMs: Date.now(), ...sampleProcess(pid), framesSent, load: loadavg()[0] };
      samples.push(sample);
      const minute = ((sample.atMs - startMs) / 60000).toFixed(1);
      log(
        `${minute} min: RSS ${(sample.rssKb / 1024).toFixed(1)} MB, ${sample.descriptors} fds, ${sample.threads} threads`,
      );
    }
    await sleep(Math.max(0, next + POLL_MS - Date.now()));
  }
  const stderr = screen.stderr;
  const timed = (pattern, parse) => stderr.timedMatching(pattern).map(({ line, atMs }) => ({ atMs, ...parse(line) }));
  return {
    startMs,
    endMs,
    samples,
    polls,
    shown: firstShowings(grabber.sightings()).filter((s) => s.shownMs >= startMs && s.shownMs < endMs),
    latency: timed(/\[latency\] audioJB=/, parseLatencyLine),
    frameCounts: timed(/displayFrame #/, (line) => ({ count: parseFrameCount(line) })),
    sessions: stderr.matching(/^\[PlumoReceiver\] Created /).length,
  };
}

async function main() {
  const chosen = options();
  const log = (line) => console.error(`soak: ${line}`);
  const dir = await mkdtemp(join(tmpdir(), 'plumo-soak-'));
  const cleanups = chosen.keep ? [] : [() => rm(dir, { recursive: true, force: true })];
  let run;
  try {
    run = await soak(chosen, dir, cleanups, log);
  } finally {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => undefined);
    if (chosen.keep) log(`logs kept in ${dir}`);
  }
  const summary = soakSummary(run);
  if (chosen.json) await writeFile(chosen.json, JSON.stringify({ ...run, summary }, null, 1));
  writeSync(TABLE_FD, `${soakTables(summary)}\n`);
  process.exitCode = summary.passed ? 0 : 1;
}

main().catch((error) => {
  console.error(`soak bench: ${error.stack ?? error.message}`);
  process.exit(2);
});
