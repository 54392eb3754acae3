// The impaired-network benchmark's driver (started by ./run inside a private
// network namespace, whose loopback it impairs): the real plumo-tv (or, to
// tell the phone's own reactions from ours, Chromium as the receiver) paired
// with one browser phone, through phases one after another with a clean
// pause between them (at least 10 s, and until the phone's bitrate is back):
// clean (the reference), random loss, jitter (every UDP packet held for a
// random time by the packet delayer) and a blackout followed by the
// recovery. For each phase it counts the frames sent and
// first shown on the screen, the longest freeze, the phone's repair counters
// (NACKs, packets resent, key-frame requests) and its bandwidth estimate,
// plumo-tv's own key-frame requests and latency catch-ups, and how late the
// frames showed, and prints a row.
import { writeSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { sleep } from '../../tests/e2e/stack.js';
import { inRunFolder, parseCastingArgs, startCastingSession } from '../casting-session.js';
import { firstShowings } from '../glass/glass-figures.js';
import { bitrateSettled, impairedTable, phaseFigures } from './impaired-figures.js';
import { startPacketFilter } from './packet-filter.js';

const PHASES = ['clean', 'loss', 'jitter', 'blackout'];
const PAUSE_MS = 10000;
// After the pause, a phase waits (up to the limit) until the phone's estimate of the bandwidth is back
// (bitrateSettled): jitter can make the phone's congestion control cut its bitrate tenfold, and it takes
// longer than the pause to climb back, which the next phase would otherwise inherit.
const SETTLE_LIMIT_MS = 60000;
const SETTLE_POLL_MS = 1000;
const JITTER_MEAN_MS = 50;
const RECEIVERS = ['plumo-tv', 'chromium'];
const TABLE_FD = Number(process.env.BENCH_TABLE_FD ?? 1);
const WATCHDOG_REQUEST = /requesting a key frame$/;
const LATENCY_CATCH_UP = /^\[PlumoReceiver\]\[latency\] .* crept to /;
const REQUEST_HELD_BACK = /^\[PlumoReceiver\] Key-frame request .* held back .*\(\d+ held back so far\)$/;

function options() {
  const positive = (value) => Number(value) > 0;
  const chosen = parseCastingArgs({
    usage: `usage: bench/impaired/run [options]
  --receiver R            ${RECEIVERS.join(' or ')}, the phone's peer (default plumo-tv)
  --phases LIST           of ${PHASES.join(',')} (default all, in that order)
  --seconds S             measured seconds of each phase but the blackout (default 60)
  --loss-percent P        random loss of the loss phase, whole percent (default 5)
  --jitter-ms J           how far each packet's delay in the jitter phase may lie from ${JITTER_MEAN_MS} ms,
                          either way, evenly spread (default 50)
  --blackout-seconds B    how long nothing gets through (default 2)
  --recovery-seconds R    measured seconds after the blackout (default 20)`,
    options: {
      receiver: { type: 'string', default: 'plumo-tv' },
      phases: { type: 'string', default: PHASES.join(',') },
      seconds: { type: 'string', default: '60' },
      'loss-percent': { type: 'string', default: '5' },
      'jitter-ms': { type: 'string', default: '50' },
      'blackout-seconds': { type: 'string', default: '2' },
      'recovery-seconds': { type: 'string', default: '20' },
    },
    problems: (values) => [
      ...(RECEIVERS.includes(values.receiver) ? [] : [`unknown receiver ${values.receiver}`]),
      ...values.phases
        .split(',')
        .filter((phase) => !PHASES.includes(phase))
        .map((phase) => `unknown phase ${phase}`),
      ...['seconds', 'loss-percent', 'jitter-ms', 'blackout-seconds', 'recovery-seconds']
        .filter((name) => !positive(values[name]))
        .map((name) => `--${name} takes a positive number`),
    ],
  });
  const { values } = chosen;
  return {
    ...chosen,
    receiver: values.receiver,
    phases: values.phases.split(','),
    seconds: Number(values.seconds),
    lossPercent: Math.round(Number(values['loss-percent'])),
    jitterMs: Number(values['jitter-ms']),
    blackoutSeconds: Number(values['blackout-seconds']),
    recoverySeconds: Number(values['recovery-seconds']),
  };
}

/** Runs the chosen phases; resolves with {receiver, phases (records for phaseFigures), shown}. */
async function impair(chosen, dir, cleanups, log) {
  const filter = startPacketFilter({ packetDelayer: `${chosen.values.build}/bench/impaired/packet_delayer` });
  cleanups.push(() => filter.close());
  const { screen, phone, grabber } = await startCastingSession({
    receiver: chosen.receiver,
    binaries: chosen.binaries,
    picture: chosen.picture,
    dir,
    cleanups,
    log,
  });
  const phoneVideo = async () => (await phone.status()).video ?? {};
  let referenceBitrate = null;
  /** Waits until the phone's bandwidth estimate is back near the reference; answers how long it waited (ms). */
  const settle = async () => {
    const startMs = Date.now();
    for (;;) {
      const bitrate = (await phoneVideo()).availableOutgoingBitrate ?? null;
      referenceBitrate ??= bitrate;
      if (bitrateSettled(bitrate, referenceBitrate) || Date.now() - startMs >= SETTLE_LIMIT_MS) break;
      await sleep(SETTLE_POLL_MS);
    }
    return Date.now() - startMs;
  };
  /** Waits until untilMs, reading the phone's bandwidth estimate each poll; answers the lowest read (or Infinity). */
  const lowestBitrateUntil = async (untilMs) => {
    let lowest = Infinity;
    while (Date.now() < untilMs) {
      lowest = Math.min(lowest, (await phoneVideo()).availableOutgoingBitrate ?? Infinity);
      await sleep(Math.min(SETTLE_POLL_MS, untilMs - Date.now()));
    }
    return lowest;
  };
  // Each phase: what to impose, for how long, and when to lift it (ms from the phase's start).
  const plans = {
    clean: { impose: () => true, liftAfterMs: null, measureMs: chosen.seconds * 1000 },
    loss: {
      impose: () => (filter.loss(chosen.lossPercent), true),
      liftAfterMs: null,
      measureMs: chosen.seconds * 1000,
    },
    jitter: {
      impose: () => filter.jitter(JITTER_MEAN_MS, chosen.jitterMs),
      liftAfterMs: null,
      measureMs: chosen.seconds * 1000,
      reason: 'this kernel has no NFQUEUE target to hand packets to the delayer',
    },
    blackout: {
      impose: () => (filter.blackout(), true),
      liftAfterMs: chosen.blackoutSeconds * 1000,
      measureMs: (chosen.blackoutSeconds + chosen.recoverySeconds) * 1000,
    },
  };
  const phases = [];
  for (const name of chosen.phases) {
    const plan = plans[name];
    await sleep(PAUSE_MS);
    const settledAfterMs = await settle();
    if (settledAfterMs >= SETTLE_POLL_MS) log(`${name}: waited ${Math.round(settledAfterMs / 1000)} s for the bitrate`);
    const phoneBefore = await phoneVideo();
    const droppedBefore = filter.dropped();
    const delayedBefore = filter.delayed();
    const delayerLostBefore = filter.delayerLost();
    const fromMs = Date.now();
    if (!(await plan.impose())) {
      log(`${name}: not measured (${plan.reason})`);
      phases.push({ name, measurable: false, reason: plan.reason });
      continue;
    }
    log(`${name}: ${plan.measureMs / 1000} s`);
    let impairedToMs;
    let lowestBitrate = Infinity;
    if (plan.liftAfterMs !== null) {
      lowestBitrate = await lowestBitrateUntil(fromMs + plan.liftAfterMs);
      await filter.clear();
      impairedToMs = Date.now();
    }
    lowestBitrate = Math.min(lowestBitrate, await lowestBitrateUntil(fromMs + plan.measureMs));
    await filter.clear();
    const toMs = Date.now();
    // plumo-tv's own log lines; another receiver has none to count.
    const linesWithin = (pattern) =>
      screen?.stderr.timedMatching(pattern).filter(({ atMs }) => atMs >= fromMs && atMs < toMs).length ?? null;
    phases.push({
      name,
      measurable: true,
      settledAfterMs,
      fromMs,
      toMs,
      impairedToMs,
      phoneBefore,
      phoneAfter: await phoneVideo(),
      lowestBitrate: Number.isFinite(lowestBitrate) ? lowestBitrate : null,
      watchdogRequests: linesWithin(WATCHDOG_REQUEST),
      latencyCatchUps: linesWithin(LATENCY_CATCH_UP),
      requestsHeldBack: linesWithin(REQUEST_HELD_BACK),
      droppedPackets: filter.dropped() - droppedBefore,
      delayedPackets: filter.delayed() - delayedBefore,
      delayerLostPackets: filter.delayerLost() - delayerLostBefore,
    });
  }
  return { receiver: chosen.receiver, phases, shown: firstShowings(grabber.sightings()) };
}

async function main() {
  const chosen = options();
  const log = (line) => console.error(`impaired: ${line}`);
  const run = await inRunFolder('impaired', chosen.keep, log, (dir, cleanups) => impair(chosen, dir, cleanups, log));
  const figures = run.phases.map((phase) => phaseFigures(phase, run.shown));
  if (chosen.json) await writeFile(chosen.json, JSON.stringify({ ...run, figures }, null, 1));
  writeSync(TABLE_FD, `${impairedTable(figures)}\n`);
}

main().catch((error) => {
  console.error(`impaired bench: ${error.stack ?? error.message}`);
  process.exit(2);
});
