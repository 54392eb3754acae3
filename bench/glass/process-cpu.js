// CPU time of a whole process tree, from /proc: a receiver's helpers (web
// processes, GPU and renderer processes) count as the receiver's own.
import { readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** {pid, ppid, cpuSeconds} of every process we can read now. */
function processes() {
  const list = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone since the listing
    }
    // The command name may hold spaces and parentheses: the fields follow its last ')'.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ticks = Number(fields[11]) + Number(fields[12]); // utime + stime
    list.push({ pid: Number(name), ppid: Number(fields[1]), cpuSeconds: ticks / TICKS_PER_SECOND });
  }
  return list;
}

/** The pids of root and all its descendants. */
function treeOf(root, list) {
  const tree = new Set([root]);
  for (let grown = true; grown;) {
    grown = false;
    for (const entry of list) {
      if (!tree.has(entry.pid) && tree.has(entry.ppid)) {
        tree.add(entry.pid);
        grown = true;
      }
    }
  }
  return tree;
}

/** The pids of the process root and every live descendant. */
export function treePids(root) {
  return [...treeOf(root, processes())];
}

/** CPU seconds used so far by the process root and every live descendant. */
export function treeCpuSeconds(root) {
  const list = processes();
  const tree = treeOf(root, list);
  return list.filter((entry) => tree.has(entry.pid)).reduce((sum, entry) => sum + entry.cpuSeconds, 0);
}

/** The one-minute load average. */
export function loadAverage() {
  return Number(readFileSync('/proc/loadavg', 'utf8').split(' ')[0]);
}
