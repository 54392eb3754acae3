// Driver for the packet delayer's test (run by bench/private-network in a
// namespace of its own): sends numbered UDP datagrams across loopback three
// times, with the network clean, through the packet filter's jitter, and
// after the jitter is cleared, and writes to descriptor $BENCH_TABLE_FD, as
// JSON, each burst's arrivals in the order they came with their one-way delay,
// and how many packets the delayer says it held.
//
// usage: delay-probe.js PACKET_DELAYER MEAN_MS JITTER_MS DATAGRAMS
import { createSocket } from 'node:dgram';
import { once } from 'node:events';
import { writeSync } from 'node:fs';
import { sleep } from '../e2e/stack.js';
import { startPacketFilter } from '../../bench/impaired/packet-filter.js';

const SPACING_MS = 5;
// How long the last datagram may take before the burst counts it lost.
const STRAGGLER_MS = 3000;

/** Sends `count` numbered datagrams SPACING_MS apart; resolves with [{index, delayMs}] in arrival order. */
async function burst(count) {
  const receiver = createSocket('udp4');
  const sender = createSocket('udp4');
  receiver.bind(0, '127.0.0.1');
  await once(receiver, 'listening');
  const sentAt = [];
  const arrivals = [];
  receiver.on('message', (message) => {
    const index = message.readUInt32BE(0);
    arrivals.push({ index, delayMs: performance.now() - sentAt[index] });
  });
  for (let index = 0; index < count; index++) {
    const message = Buffer.alloc(4);
    message.writeUInt32BE(index);
    sentAt[index] = performance.now();
    sender.send(message, receiver.address().port, '127.0.0.1');
    await sleep(SPACING_MS);
  }
  const deadline = performance.now() + STRAGGLER_MS;
  while (arrivals.length < count && performance.now() < deadline) await sleep(20);
  sender.close();
  receiver.close();
  return arrivals;
}

const [packetDelayer, meanMs, jitterMs, datagrams] = process.argv.slice(2);
const count = Number(datagrams);
const filter = startPacketFilter({ packetDelayer });
try {
  const clean = await burst(count);
  if (!(await filter.jitter(Number(meanMs), Number(jitterMs)))) throw new Error('this kernel has no NFQUEUE target');
  const jittered = await burst(count);
  await filter.clear();
  const after = await burst(count);
  const report = { clean, jittered, after, delayed: filter.delayed(), delayerLost: filter.delayerLost() };
  writeSync(Number(process.env.BENCH_TABLE_FD ?? 1), `${JSON.stringify(report)}\n`);
} finally {
  await filter.close();
}
