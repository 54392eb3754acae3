// The start-up benchmark's driver (started by ./run inside a private network
// namespace): starts the candidate plumo-tv and a reference one in turn,
// interleaved so that both see the same load, and prints per step the median
// time from process start over the starts, with the candidate's ratio to the
// reference. Absolute times move with the machine's load; the ratios hold.
import { writeSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { STEPS, startOnce } from './start-once.js';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const TABLE_FD = Number(process.env.STARTUP_TABLE_FD ?? 1);
const USAGE = `usage: bench/startup/run [options]
  --plumo-tv PATH    the plumo-tv to measure (default build/host/plumo-tv)
  --reference PATH   a plumo-tv to compare it with, started in turn with it
                     (for example a build of the commit before a change)
  --starts N         starts of each program (default 6)`;

function options() {
  const { values } = parseArgs({
    options: {
      'plumo-tv': { type: 'string', default: `${ROOT}build/host/plumo-tv` },
      reference: { type: 'string' },
      starts: { type: 'string', default: '6' },
      help: { type: 'boolean', default: false },
    },
  });
  const starts = Number(values.starts);
  if (values.help || !(Number.isInteger(starts) && starts > 0)) {
    console.error(USAGE);
    process.exit(values.help ? 0 : 2);
  }
  const programs = [{ label: 'candidate', path: values['plumo-tv'] }];
  if (values.reference) programs.unshift({ label: 'reference', path: values.reference });
  return { programs, starts };
}

export function median(values) {
  const sorted = values.filter((value) => value !== null).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const seconds = (ms) => (ms === null ? '-' : (ms / 1000).toFixed(2));

/** results: {label: [start results]}. Answers the markdown table. */
export function markdownTable(programs, results) {
  const reference = programs.length > 1 ? programs[0].label : null;
  const header = ['step (s after start, median)', ...programs.map((program) => program.label)];
  if (reference) header.push('candidate / reference');
  const rows = STEPS.map((step) => {
    const medians = programs.map((program) => median(results[program.label].map((start) => start.steps[step.name])));
    const cells = [step.name, ...medians.map(seconds)];
    if (reference) cells.push(medians.every((value) => value) ? (medians[1] / medians[0]).toFixed(2) : '-');
    return cells;
  });
  const footer = ['starts (load average)'];
  for (const program of programs) {
    const starts = results[program.label];
    const load = starts.reduce((total, start) => total + start.load, 0) / starts.length;
    footer.push(`${starts.length} (${load.toFixed(1)})`);
  }
  if (reference) footer.push('');
  const line = (cells) => `| ${cells.join(' | ')} |`;
  return [line(header), line(header.map(() => '---')), ...rows.map(line), line(footer)].join('\n');
}

async function main() {
  const { programs, starts } = options();
  const results = Object.fromEntries(programs.map((program) => [program.label, []]));
  for (let round = 0; round < starts; round++) {
    // Alternate which program goes first, so neither always meets the other's leftovers.
    const order = round % 2 === 0 ? programs : [...programs].reverse();
    for (const program of order) {
      const result = await startOnce(program.path);
      results[program.label].push(result);
      console.error(`start ${round + 1}/${starts} ${program.label}: ${JSON.stringify(result)}`);
    }
  }
  writeSync(TABLE_FD, `${markdownTable(programs, results)}\n`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
