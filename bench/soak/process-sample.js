// What a long run watches in a process, from /proc: resident memory, open
// descriptors and threads of the process itself, and the resident memory of
// its whole tree (plumo-tv's web processes hold the page and its script).
import { readdirSync, readFileSync } from 'node:fs';
import { treePids } from '../glass/process-cpu.js';

/** A field of /proc/PID/status as a number (kB for memory), or 0 once the process is gone. */
function statusField(pid, name) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const match = new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

/** {rssKb, descriptors, threads, treeRssKb} of pid now. */
export function sampleProcess(pid) {
  return {
    rssKb: statusField(pid, 'VmRSS'),
    descriptors: readdirSync(`/proc/${pid}/fd`).length,
    threads: statusField(pid, 'Threads'),
    treeRssKb: treePids(pid).reduce((sum, member) => sum + statusField(member, 'VmRSS'), 0),
  };
}
