// The benchmark's table: runs of the same case and receiver pooled over the
// rounds, one markdown row each, with ratios to Chromium's figures from the
// same benchmark (absolute times move with the machine's load; ratios hold).
import { runFigures } from './glass-figures.js';

const REFERENCE = 'chromium';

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

const fixed = (digits) => (value) => (Number.isFinite(value) ? value.toFixed(digits) : '-');
const ms = fixed(1);
const ratio = (value, reference) => fixed(2)(value / reference);

/** rows: [{codec, size, receiver, runs}] in the order to print. Answers the markdown table. */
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
    'audio p50 ms',
    'beeps heard / sent',
    'audio - video ms',
    'audio underruns',
    'CPU (core-s/s)',
    'X server CPU',
    'load',
    'p50 / Chromium',
    'p99 / Chromium',
    'CPU / Chromium',
  ];
  const figures = rows.map((row) => ({ ...row, figures: pooledFigures(row.runs) }));
  const lines = figures.map((row) => {
    const reference = figures.find(
      (other) => other.receiver === REFERENCE && other.codec === row.codec && other.size === row.size,
    )?.figures;
    const f = row.figures;
    return [
      row.codec,
      row.size,
      row.receiver,
      row.runs.length,
      ms(f.p50),
      ms(f.p95),
      ms(f.p99),
      fixed(2)(f.shownPerSent),
      fixed(2)(f.sentPerExpected),
      ms(f.audioP50),
      fixed(2)(f.beepsHeardPerSent),
      ms(f.audioMinusVideo),
      f.audioUnderruns ?? '-',
      fixed(2)(f.cpu),
      fixed(2)(f.xServerCpu),
      fixed(2)(f.load),
      reference ? ratio(f.p50, reference.p50) : '-',
      reference ? ratio(f.p99, reference.p99) : '-',
      reference ? ratio(f.cpu, reference.cpu) : '-',
    ];
  });
  return [header, header.map(() => '---'), ...lines].map((cells) => `| ${cells.join(' | ')} |`).join('\n');
}
