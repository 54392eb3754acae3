// Prints the impaired-network runs of several rounds side by side (see
// roundsTable): each argument LABEL=FILE names a run's JSON (run --json) and
// the receiver it measured.
//
// usage: node bench/impaired/rounds-table.js LABEL=FILE.json...
import { readFile } from 'node:fs/promises';
import { phaseFigures, roundsTable } from './impaired-figures.js';

const runs = [];
for (const argument of process.argv.slice(2)) {
  const at = argument.indexOf('=');
  if (at <= 0) {
    console.error('usage: node bench/impaired/rounds-table.js LABEL=FILE.json...');
    process.exit(2);
  }
  const run = JSON.parse(await readFile(argument.slice(at + 1), 'utf8'));
  // Figured afresh, so that runs written before a figure was added show it where they can.
  runs.push({ label: argument.slice(0, at), figures: run.phases.map((phase) => phaseFigures(phase, run.shown)) });
}
console.log(roundsTable(runs));
