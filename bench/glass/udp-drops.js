// Packets the kernel threw away because a receiver did not read its UDP
// sockets fast enough (a full receive buffer), from /proc: on loopback no
// packet is lost on the way, so a packet the receiver asks for again was
// either dropped here or given up on by the receiver itself.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { treePids } from './process-cpu.js';

/** The socket inodes that the processes hold open. */
function socketInodes(pids) {
  const inodes = new Set();
  for (const pid of pids) {
    let descriptors;
    try {
      descriptors = readdirSync(`/proc/${pid}/fd`);
    } catch {
      continue; // gone since the listing
    }
    for (const fd of descriptors) {
      try {
        const match = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
        if (match) inodes.add(match[1]);
      } catch {
        // closed since the listing
      }
    }
  }
  return inodes;
}

/** [{inode, drops}] of every UDP socket in this network namespace. */
function udpSockets() {
  const sockets = [];
  for (const table of ['/proc/net/udp', '/proc/net/udp6']) {
    const [, ...rows] = readFileSync(table, 'utf8').trim().split('\n');
    for (const row of rows) {
      const fields = row.trim().split(/\s+/);
      sockets.push({ inode: fields[9], drops: Number(fields[12]) });
    }
  }
  return sockets;
}

/** Packets dropped so far on the UDP sockets of the process root and its descendants. */
export function treeUdpDrops(root) {
  const inodes = socketInodes(treePids(root));
  return udpSockets()
    .filter((socket) => inodes.has(socket.inode))
    .reduce((sum, socket) => sum + socket.drops, 0);
}
