// The glass-to-glass benchmark's driver (started by ./run inside a private
// network namespace): every receiver on every case, one at a time, the
// receivers interleaved within each round, then the table.
import { writeSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { markdownTable, pooledFigures } from './report.js';
import { DEFAULT_RECEIVERS, RECEIVERS } from './receivers/index.js';
import { runOnce } from './run-once.js';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const SIZES = { '720p': { width: 1280, height: 720 }, '1080p': { width: 1920, height: 1080 } };
const FPS = 30;
// Where the table goes: stdout, unless the run script gives a descriptor of its own.
const TABLE_FD = Number(process.env.BENCH_TABLE_FD ?? 1);

const USAGE = `usage: bench/glass/run [options]
  --plumo-tv PATH      the plumo-tv to measure (default build/host/plumo-tv)
  --build DIR          the build tree with the bench programs (default build)
  --receivers LIST     of ${Object.keys(RECEIVERS).join(',')} (default ${DEFAULT_RECEIVERS.join(',')})
  --codecs LIST        of H264,VP8 (default both)
  --sizes LIST         of 720p,1080p (default both)
  --rounds N           rounds, each running every case and receiver once (default 3)
  --seconds S          measured seconds per run (default 40)
  --warmup S           seconds between the first frame seen and the measurement (default 5)
  --json PATH          also write every run's measurements as JSON
  --keep               keep each run's logs (in a folder under the temporary directory)`;

const list = (text) => text.split(',').filter(Boolean);

function options() {
  const { values } = parseArgs({
    options: {
      'plumo-tv': { type: 'string', default: `${ROOT}build/host/plumo-tv` },
      build: { type: 'string', default: `${ROOT}build` },
      receivers: { type: 'string', default: DEFAULT_RECEIVERS.join(',') },
      codecs: { type: 'string', default: 'H264,VP8' },
      sizes: { type: 'string', default: '720p,1080p' },
      rounds: { type: 'string', default: '3' },
      seconds: { type: 'string', default: '40' },
      warmup: { type: 'string', default: '5' },
      json: { type: 'string' },
      keep: { type: 'boolean', default: false },
      help: { type: 'boolean', default: false },
    },
  });
  const chosen = {
    receivers: list(values.receivers),
    codecs: list(values.codecs),
    sizes: list(values.sizes),
    rounds: Number(values.rounds),
    seconds: Number(values.seconds),
    warmup: Number(values.warmup),
  };
  const bad = [
    ...chosen.receivers.filter((name) => !RECEIVERS[name]).map((name) => `unknown receiver ${name}`),
    ...chosen.codecs.filter((codec) => !['H264', 'VP8'].includes(codec)).map((codec) => `unknown codec ${codec}`),
    ...chosen.sizes.filter((size) => !SIZES[size]).map((size) => `unknown size ${size}`),
    ...(chosen.rounds > 0 && chosen.seconds > 0 && chosen.warmup >= 0
      ? []
      : ['rounds, seconds and warmup take numbers']),
  ];
  if (values.help || bad.length > 0) {
    console.error([...bad, USAGE].join('\n'));
    process.exit(values.help ? 0 : 2);
  }
  const build = values.build.replace(/\/$/, '');
  return {
    ...chosen,
    json: values.json,
    keep: values.keep,
    binaries: {
      plumoTv: values['plumo-tv'],
      stripeGrabber: `${build}/bench/glass/stripe_grabber`,
      floorReceiver: `${build}/bench/glass/floor_receiver`,
    },
  };
}

async function main() {
  const chosen = options();
  const log = (line) => console.error(line);
  const rows = [];
  for (const codec of chosen.codecs) {
    for (const size of chosen.sizes) {
      for (const receiver of chosen.receivers) rows.push({ codec, size, receiver, runs: [] });
    }
  }
  for (let round = 1; round <= chosen.rounds; round++) {
    for (const row of rows) {
      log(`round ${round}/${chosen.rounds}: ${row.receiver}, ${row.codec} ${row.size}`);
      let measured;
      try {
        measured = await runOnce({
          receiver: row.receiver,
          codec: row.codec,
          picture: { ...SIZES[row.size], fps: FPS },
          seconds: chosen.seconds,
          warmupSeconds: chosen.warmup,
          binaries: chosen.binaries,
          keepDir: chosen.keep,
          log,
        });
      } catch (error) {
        // One failed run leaves its row a run short (the table shows how many ran); the rest go on.
        log(`  run failed: ${error.message.split('\n')[0].slice(0, 300)}`);
        continue;
      }
      row.runs.push(measured);
      const f = pooledFigures([measured]);
      log(
        `  p50 ${f.p50.toFixed(1)} ms, p99 ${f.p99.toFixed(1)} ms, shown/sent ${f.shownPerSent.toFixed(2)}, ` +
          `sent/expected ${f.sentPerExpected.toFixed(2)}, ` +
          `audio ${f.audioP50.toFixed(1)} ms, CPU ${f.cpu.toFixed(2)}, load ${f.load.toFixed(2)}`,
      );
    }
  }
  if (chosen.json) await writeFile(chosen.json, JSON.stringify(rows, null, 1));
  writeSync(TABLE_FD, `${markdownTable(rows)}\n`);
}

main().catch((error) => {
  console.error(`glass bench: ${error.stack ?? error.message}`);
  process.exit(1);
});
