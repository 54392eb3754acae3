// The glass-to-glass benchmark's driver (started by ./run inside a private
// network namespace): every receiver on every case, one at a time, the
// receivers interleaved within each round in an order turned round by round
// (see run-order.js), then the table. The phone is the browser phone (a
// canvas at up to 30 frames a second) or the GStreamer phone (gst-phone.js,
// for 60), the same one for every receiver of a run.
import { writeSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { markdownTable, pooledFigures, REFERENCES } from './report.js';
import { DEFAULT_RECEIVERS, RECEIVERS } from './receivers/index.js';
import { runOnce } from './run-once.js';
import { receiverOrder } from './run-order.js';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const PICTURES = {
  '720p30': { width: 1280, height: 720, fps: 30 },
  '1080p30': { width: 1920, height: 1080, fps: 30 },
  '720p60': { width: 1280, height: 720, fps: 60 },
  '1080p60': { width: 1920, height: 1080, fps: 60 },
};
// The pictures each phone sends unless told otherwise: the browser phone's canvas keeps up at 30.
const DEFAULT_PICTURES = { browser: '720p30,1080p30', gst: '720p60,1080p60' };
// Where the table goes: stdout, unless the run script gives a descriptor of its own.
const TABLE_FD = Number(process.env.BENCH_TABLE_FD ?? 1);

const USAGE = `usage: bench/glass/run [options]
  --plumo-tv PATH      the plumo-tv to measure (default build/host/plumo-tv)
  --build DIR          the build tree with the bench programs (default build)
  --receivers LIST     of ${Object.keys(RECEIVERS).join(',')} (default ${DEFAULT_RECEIVERS.join(',')});
                       ratios are to the first of ${REFERENCES.join(', ')} in the run
  --codecs LIST        of H264,VP8 (default both)
  --sender S           the phone: browser (default) or gst (a GStreamer pipeline, for 60 frames a second)
  --audio-server S     what the receivers play to: pulseaudio (default) or pipewire (its Pulse server)
  --pictures LIST      of ${Object.keys(PICTURES).join(',')} (default ${DEFAULT_PICTURES.browser} from the
                       browser, ${DEFAULT_PICTURES.gst} from gst)
  --rounds N           rounds, each running every case and receiver once (default 3)
  --seed N             the receivers' order in the first round (default 1); each round turns it by one
  --seconds S          measured seconds per run (default 40)
  --warmup S           seconds between the first frame seen and the measurement (default 5)
  --json PATH          also write every run's measurements as JSON (after each run)
  --keep               keep each run's logs (in a folder under the temporary directory)`;

const list = (text) => text.split(',').filter(Boolean);

function options() {
  const { values } = parseArgs({
    options: {
      'plumo-tv': { type: 'string', default: `${ROOT}build/host/plumo-tv` },
      build: { type: 'string', default: `${ROOT}build` },
      receivers: { type: 'string', default: DEFAULT_RECEIVERS.join(',') },
      codecs: { type: 'string', default: 'H264,VP8' },
      sender: { type: 'string', default: 'browser' },
      'audio-server': { type: 'string', default: 'pulseaudio' },
      pictures: { type: 'string' },
      rounds: { type: 'string', default: '3' },
      seed: { type: 'string', default: '1' },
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
    sender: values.sender,
    audioServer: values['audio-server'],
    pictures: list(values.pictures ?? DEFAULT_PICTURES[values.sender] ?? ''),
    rounds: Number(values.rounds),
    seed: Number(values.seed),
    seconds: Number(values.seconds),
    warmup: Number(values.warmup),
  };
  const bad = [
    ...chosen.receivers.filter((name) => !RECEIVERS[name]).map((name) => `unknown receiver ${name}`),
    ...chosen.codecs.filter((codec) => !['H264', 'VP8'].includes(codec)).map((codec) => `unknown codec ${codec}`),
    ...(DEFAULT_PICTURES[chosen.sender] ? [] : [`unknown sender ${chosen.sender}`]),
    ...(['pulseaudio', 'pipewire'].includes(chosen.audioServer) ? [] : [`unknown audio server ${chosen.audioServer}`]),
    ...chosen.pictures.filter((name) => !PICTURES[name]).map((name) => `unknown picture ${name}`),
    ...(chosen.rounds > 0 && chosen.seconds > 0 && chosen.warmup >= 0 && Number.isInteger(chosen.seed)
      ? []
      : ['rounds, seconds, warmup and seed take numbers']),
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
      gstPhone: `${build}/bench/glass/gst_phone`,
    },
  };
}

async function main() {
  const chosen = options();
  const log = (line) => console.error(line);
  const rows = [];
  for (const codec of chosen.codecs) {
    for (const name of chosen.pictures) {
      const picture = { name, ...PICTURES[name] };
      for (const receiver of chosen.receivers)
        rows.push({
          codec,
          picture,
          receiver,
          sender: chosen.sender,
          runs: [],
        });
    }
  }
  const cases = [...new Set(rows.map((row) => `${row.codec} ${row.picture.name}`))];
  for (let round = 1; round <= chosen.rounds; round++) {
    const order = receiverOrder(chosen.receivers, round, chosen.seed);
    const inRound = cases.flatMap((name) =>
      order.map((receiver) =>
        rows.find((row) => row.receiver === receiver && `${row.codec} ${row.picture.name}` === name),
      ),
    );
    for (const row of inRound) {
      log(
        `round ${round}/${chosen.rounds}: ${row.receiver}, ${row.codec} ${row.picture.name} from the ${row.sender} phone`,
      );
      const attempt = () =>
        runOnce({
          receiver: row.receiver,
          codec: row.codec,
          sender: row.sender,
          audioServer: chosen.audioServer,
          picture: PICTURES[row.picture.name],
          seconds: chosen.seconds,
          warmupSeconds: chosen.warmup,
          binaries: chosen.binaries,
          keepDir: chosen.keep,
          log,
        });
      let measured;
      try {
        // A run that could not start (on a shared machine, a display taken at the same moment) goes again once.
        measured = await attempt().catch((error) => {
          log(`  run failed, once more: ${error.message.split('\n')[0].slice(0, 300)}`);
          return attempt();
        });
      } catch (error) {
        // A second failure leaves its row a run short (the table shows how many ran); the rest go on.
        log(`  run failed: ${error.message.split('\n')[0].slice(0, 300)}`);
        continue;
      }
      row.runs.push({ ...measured, round });
      // Written after every run, so that a run that ends early (the machine's disk full) keeps what it measured.
      if (chosen.json) await writeFile(chosen.json, JSON.stringify(rows, null, 1));
      const f = pooledFigures([measured]);
      log(
        `  p50 ${f.p50.toFixed(1)} ms, p99 ${f.p99.toFixed(1)} ms, shown/sent ${f.shownPerSent.toFixed(2)}, ` +
          `sent/expected ${f.sentPerExpected.toFixed(2)}, ` +
          `audio ${f.audioP50.toFixed(1)} ms, CPU ${f.cpu.toFixed(2)}, load ${f.load.toFixed(2)}`,
      );
    }
  }
  const orders = Array.from({ length: chosen.rounds }, (_, index) =>
    receiverOrder(chosen.receivers, index + 1, chosen.seed).join(', '),
  );
  const conditions =
    `From the ${chosen.sender} phone, sound to ${chosen.audioServer}; ${chosen.rounds} round(s) of ${chosen.seconds} s after ${chosen.warmup} s ` +
    `of warm-up; the receivers' order by round (seed ${chosen.seed}): ${orders.join(' / ')}.`;
  writeSync(TABLE_FD, `${conditions}\n\n${markdownTable(rows)}\n`);
}

main().catch((error) => {
  console.error(`glass bench: ${error.stack ?? error.message}`);
  process.exit(1);
});
