// The soak benchmark's driver (started by ./run inside a private network
// namespace): the real plumo-tv paired with one phone that casts for the
// whole run. Every second it reads how many frames the phone sent; every
// 10 s it samples plumo-tv's memory, descriptors and threads; throughout, the
// stripe grabber notes each frame as it first shows on the screen and
// plumo-tv's log gives its jitter-buffer and skew figures. At the end it
// prints a row per minute and the limits' verdicts, and exits 1 when a limit
// is passed.
import { writeSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { loadavg } from 'node:os';
import { sleep } from '../../tests/e2e/stack.js';
import { exited, inRunFolder, parseCastingArgs, startCastingSession } from '../casting-session.js';
import { firstShowings } from '../glass/glass-figures.js';
import { sampleProcess } from './process-sample.js';
import { parseFrameCount, parseLatencyLine, parseTotalsLine, soakSummary, soakTables } from './soak-figures.js';

const SAMPLE_MS = 10000;
const POLL_MS = 1000;
const TABLE_FD = Number(process.env.BENCH_TABLE_FD ?? 1);

function options() {
  const chosen = parseCastingArgs({
    usage: `usage: bench/soak/run [options]
  --minutes M       how long the phone casts, measured from its first frame on the screen (default 60)`,
    options: { minutes: { type: 'string', default: '60' } },
    problems: (values) =>
      Number(values.minutes) >= 2 ? [] : ['--minutes takes a number of at least 2 (the first minute is the reference)'],
  });
  return { ...chosen, minutes: Number(chosen.values.minutes) };
}

/** Casts for the chosen time; resolves with the run's record for soakSummary. */
async function soak(chosen, dir, cleanups, log) {
  const { screen, phone, grabber } = await startCastingSession({
    binaries: chosen.binaries,
    picture: chosen.picture,
    dir,
    cleanups,
  });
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
      if (exited(screen.process)) throw new Error('plumo-tv exited');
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
    jitterTotals: timed(/\[latency\] jitter-buffer totals: /, parseTotalsLine),
    frameCounts: timed(/displayFrame #/, (line) => ({ count: parseFrameCount(line) })),
    sessions: stderr.matching(/^\[PlumoReceiver\] Created /).length,
  };
}

async function main() {
  const chosen = options();
  const log = (line) => console.error(`soak: ${line}`);
  const run = await inRunFolder('soak', chosen.keep, log, (dir, cleanups) => soak(chosen, dir, cleanups, log));
  const summary = soakSummary(run);
  if (chosen.json) await writeFile(chosen.json, JSON.stringify({ ...run, summary }, null, 1));
  writeSync(TABLE_FD, `${soakTables(summary)}\n`);
  process.exitCode = summary.passed ? 0 : 1;
}

main().catch((error) => {
  console.error(`soak bench: ${error.stack ?? error.message}`);
  process.exit(2);
});
