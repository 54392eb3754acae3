// The benchmark's table: runs of the same case and receiver pooled over the
// rounds, one markdown row each, with ratios to Chromium's figures from the
// same benchmark (Chromium taking the video only where the run has it: with
// sound it holds its picture back for lip sync) (absolute times move with the machine's load; ratios hold),
// pooled and round by round (each run against the reference's run of the
// same round), and the runs whose sender did not send what its case says.
import { percentile, runFigures } from './glass-figures.js';
import { fixed, toMarkdownTable } from '../markdown-table.js';

// The reference of a case: the first of these the run measured it with.
export const REFERENCES = ['chromium-video', 'chromium'];
// A run whose sender's bitrate is further than this from its case's median is flagged.
const BITRATE_TOLERANCE = 0.1;

/** Pools runs [{frameLatencyMs, framesSent, framesExpected, beepLatencyMs, beepsSent, audioUnderruns, cpuSeconds, xServerCpuSeconds, seconds, load}]. */
export function pooledFigures(runs) {
  const sum = (key) => runs.reduce((total, run) => total + run[key], 0);
  return runFigures({
    frameLatencyMs: runs.flatMap((run) => run.frameLatencyMs),
    framesSent: sum('framesSent'),
    framesExpected: sum('framesExpected'),
    beepLatencyMs: runs.flatMap((run) => run.beepLatencyMs),
    beepsSent: sum('beepsSent'),
    audioUnderruns: runs.some((run) => run.audioUnderruns == null) ? null : sum('audioUnderruns'),
    cpuSeconds: sum('cpuSeconds'),
    xServerCpuSeconds: sum('xServerCpuSeconds'),
    seconds: sum('seconds'),
    load: sum('load') / runs.length,
  });
}

/**
 * rows: [{codec, picture ({width, height, fps} and name), receiver, runs}], runs with
 * sender {codec, frameWidth, frameHeight, bitrate} and round. Answers [{row, run, reasons}] for every
 * run whose codec or size is not its row's, or whose bitrate is more than 10 % off the median of
 * all runs of its case (codec and picture: every receiver gets the same sender).
 */
export function flaggedRuns(rows) {
  const caseOf = (row) => `${row.codec} ${row.picture.name}`;
  const bitrates = new Map();
  for (const row of rows) {
    bitrates.set(caseOf(row), [...(bitrates.get(caseOf(row)) ?? []), ...row.runs.map((run) => run.sender.bitrate)]);
  }
  const flagged = [];
  for (const row of rows) {
    const median = percentile(bitrates.get(caseOf(row)), 50);
    for (const run of row.runs) {
      const { codec, frameWidth, frameHeight, bitrate } = run.sender;
      const reasons = [];
      if (codec !== row.codec) reasons.push(`sent ${codec || 'no codec'}`);
      if (frameWidth !== row.picture.width || frameHeight !== row.picture.height) {
        reasons.push(`sent ${frameWidth}x${frameHeight}`);
      }
      const off = bitrate / median - 1;
      if (!(Math.abs(off) <= BITRATE_TOLERANCE)) {
        reasons.push(`sent ${(bitrate / 1e6).toFixed(2)} Mbit/s, ${(off * 100).toFixed(0)} % off the case median`);
      }
      if (reasons.length > 0) flagged.push({ row, run, reasons });
    }
  }
  return flagged;
}

/** figure (a runFigures key) of each of row's runs over the reference's run of the same round, by round. */
export function roundRatios(row, reference, figure) {
  return row.runs.flatMap((run) => {
    const match = reference.runs.find((other) => other.round === run.round);
    if (!match) return [];
    return [runFigures(run)[figure] / runFigures(match)[figure]];
  });
}

const ms = fixed(1);
const ratio = (value, reference) => fixed(2)(value / reference);

/** "0.45 (0.41-0.50)": the median of per-round ratios and their range. */
export function ratioSpread(ratios) {
  if (ratios.length === 0) return '-';
  const two = fixed(2);
  return `${two(percentile(ratios, 50))} (${two(Math.min(...ratios))}-${two(Math.max(...ratios))})`;
}

/** rows as for flaggedRuns, in the order to print. Answers the markdown table, the flagged runs listed under it. */
export function markdownTable(rows) {
  const header = [
    'codec',
    'picture',
    'receiver',
    'runs',
    'p50 ms',
    'p95 ms',
    'p99 ms',
    'shown / sent',
    'sent / expected',
    'sent Mbit/s',
    'audio p50 ms',
    'beeps heard / sent',
    'audio - video ms',
    'audio underruns',
    'CPU (core-s/s)',
    'X server CPU',
    'CPU + X',
    'load',
    'p50 / Chromium',
    'p50 / Chromium by round',
    'p99 / Chromium',
    'CPU / Chromium',
    'CPU + X / Chromium',
    'flagged runs',
  ];
  const flagged = flaggedRuns(rows);
  const lines = rows.map((row) => {
    const referenceRow = REFERENCES.map((name) =>
      rows.find(
        (other) => other.receiver === name && other.codec === row.codec && other.picture.name === row.picture.name,
      ),
    ).find(Boolean);
    const reference = referenceRow && pooledFigures(referenceRow.runs);
    const f = pooledFigures(row.runs);
    const bitrate = percentile(
      row.runs.map((run) => run.sender.bitrate),
      50,
    );
    return [
      row.codec,
      row.picture.name,
      row.receiver,
      row.runs.length,
      ms(f.p50),
      ms(f.p95),
      ms(f.p99),
      fixed(2)(f.shownPerSent),
      fixed(2)(f.sentPerExpected),
      fixed(2)(bitrate / 1e6),
      ms(f.audioP50),
      fixed(2)(f.beepsHeardPerSent),
      ms(f.audioMinusVideo),
      f.audioUnderruns ?? '-',
      fixed(2)(f.cpu),
      fixed(2)(f.xServerCpu),
      fixed(2)(f.cpu + f.xServerCpu),
      fixed(2)(f.load),
      reference ? ratio(f.p50, reference.p50) : '-',
      referenceRow ? ratioSpread(roundRatios(row, referenceRow, 'p50')) : '-',
      reference ? ratio(f.p99, reference.p99) : '-',
      reference ? ratio(f.cpu, reference.cpu) : '-',
      reference ? ratio(f.cpu + f.xServerCpu, reference.cpu + reference.xServerCpu) : '-',
      flagged.filter((entry) => entry.row === row).length,
    ];
  });
  const table = toMarkdownTable(header, lines);
  const notes = flagged.map(
    ({ row, run, reasons }) =>
      `- flagged: round ${run.round}, ${row.receiver}, ${row.codec} ${row.picture.name}: ${reasons.join('; ')}`,
  );
  return [table, ...(notes.length > 0 ? ['', ...notes] : [])].join('\n');
}
