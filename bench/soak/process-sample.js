// What a long run watches in a process, from /proc: resident memory, open
// descriptors and threads of the process itself, and the resident memory of
// its whole tree (plumo-tv's web processes hold the page and its script),
// with the WebKit web and network processes' own shares, so that a growth of
// the tree can be told apart.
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

/** The program pid runs (the first word of its command line, without its folder), or '' once it is gone. */
function programOf(pid) {
  try {
    const first = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
    return first.slice(first.lastIndexOf('/') + 1);
  } catch {
    return '';
  }
}

/** {rssKb, descriptors, threads, treeRssKb, webRssKb, networkRssKb} of pid now. */
export function sampleProcess(pid) {
  const tree = treePids(pid).map((member) => ({ program: programOf(member), rssKb: statusField(member, 'VmRSS') }));
  const rssOf = (program) => tree.filter((m) => m.program === program).reduce((sum, m) => sum + m.rssKb, 0);
  return {
    rssKb: statusField(pid, 'VmRSS'),
    descriptors: readdirSync(`/proc/${pid}/fd`).length,
    threads: statusField(pid, 'Threads'),
    treeRssKb: tree.reduce((sum, m) => sum + m.rssKb, 0),
    webRssKb: rssOf('WebKitWebProcess'),
    networkRssKb: rssOf('WebKitNetworkProcess'),
  };
}
