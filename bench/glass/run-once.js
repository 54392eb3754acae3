// One measured run: a fresh display, audio output, backend simulator and
// phone, one receiver; once the picture shows and the sender has settled,
// the grabber, the audio monitor and the CPU counters cover the same window.
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep } from '../../tests/e2e/stack.js';
import { startReceivingRun } from '../casting-session.js';
import { startOnsetRecorder } from './audio-onsets.js';
import { BEEP_SPACING_MS, beepLatencies, frameLatencies } from './glass-figures.js';
import { loadAverage, treeCpuSeconds } from './process-cpu.js';
import { treeUdpDrops } from './udp-drops.js';

const SEND_BITRATE = 5_000_000;

/**
 * receiver: a RECEIVERS key; codec 'H264' | 'VP8'; sender 'browser' | 'gst' and audioServer 'pulseaudio' |
 * 'pipewire' (see startReceivingRun);
 * picture {width, height, fps}; seconds measured after warmupSeconds; binaries {plumoTv, stripeGrabber,
 * floorReceiver, gstPhone}; keepDir keeps the run's logs. Resolves with what the window measured:
 * {frameLatencyMs, framesSent, framesExpected (at the picture's frame rate), sender (the phone's counters over
 * the window: frames drawn, captured, encoded and sent, bytes of video, repair requests, limitations; and what
 * it sent: codec, frameWidth, frameHeight, bitrate in bit/s), beepLatencyMs, beepsSent, udpDrops (packets
 * the receiver's sockets dropped), audioUnderruns (times its audio device ran dry; null for a receiver that
 * cannot tell), cpuSeconds, xServerCpuSeconds (the X server's, and a compositor's that the receiver names in
 * displayServerPids), seconds, load}.
 */
export async function runOnce({
  receiver,
  codec,
  sender = 'browser',
  audioServer,
  picture,
  seconds,
  warmupSeconds,
  binaries,
  keepDir,
  log,
}) {
  const dir = await mkdtemp(join(tmpdir(), `glass-${receiver}-`));
  const cleanups = keepDir ? [] : [() => rm(dir, { recursive: true, force: true })];
  const cleanUp = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => undefined);
  };
  try {
    const { display, audio, shown, grabber } = await startReceivingRun({
      receiver,
      codec,
      sender,
      audioServer,
      phoneOptions: {
        sound: 'beeps',
        send: { codec, maxBitrate: SEND_BITRATE },
      },
      picture,
      binaries,
      dir,
      cleanups,
      log,
    });
    await sleep(warmupSeconds * 1000);

    const recorder = startOnsetRecorder({
      env: audio.env,
      monitor: audio.monitor,
      keepPath: keepDir ? join(dir, 'monitor-48k-s16le.raw') : undefined,
    });
    cleanups.push(() => recorder.stop());
    const before = await windowEdge(shown, display);
    await sleep(seconds * 1000);
    const after = await windowEdge(shown, display);
    const onsets = await recorder.stop();
    const grabs = await grabber.stop();
    const span = (after.wallMs - before.wallMs) / 1000;
    // Beeps started early enough in the window to be heard before the recording stopped.
    const beepStarts = after.beepStarts.filter(
      (start) => start >= before.wallMs && start < after.wallMs - BEEP_SPACING_MS,
    );
    log(`  ${grabs.grabs} grabs in ${grabs.seconds.toFixed(1)} s (${(grabs.grabs / grabs.seconds).toFixed(0)} Hz)`);
    const sent = senderCounts(before.sender, after.sender, span);
    const udpDrops = after.udpDrops - before.udpDrops;
    log(`  sender: ${describeSender(sent)}`);
    log(`  receiver: ${udpDrops} packets dropped by its full UDP receive buffers`);
    return {
      frameLatencyMs: frameLatencies(grabber.sightings(), {
        fromMs: before.wallMs,
        toMs: after.wallMs,
      }),
      framesSent: sent.framesSent,
      framesExpected: picture.fps * span,
      sender: sent,
      udpDrops,
      audioUnderruns: after.audioUnderruns == null ? null : after.audioUnderruns - before.audioUnderruns,
      beepLatencyMs: beepLatencies(onsets, beepStarts),
      beepsSent: beepStarts.length,
      cpuSeconds: after.cpu - before.cpu,
      xServerCpuSeconds: after.xServerCpu - before.xServerCpu,
      seconds: span,
      load: loadAverage(),
    };
  } finally {
    await cleanUp();
  }
}

/** Counters at one edge of the measured window. */
async function windowEdge(shown, display) {
  const status = await shown.phone.status();
  return {
    wallMs: Date.now(),
    sender: { framesDrawn: status.framesDrawn, ...status.video },
    beepStarts: status.beepStarts,
    cpu: treeCpuSeconds(shown.pid),
    udpDrops: treeUdpDrops(shown.pid),
    audioUnderruns: shown.audioUnderruns?.() ?? null,
    xServerCpu: [xServerPid(display), ...(shown.displayServerPids ?? [])].reduce(
      (sum, pid) => sum + treeCpuSeconds(pid),
      0,
    ),
  };
}

/** The pid of the X server of display ":N", from its lock file. */
function xServerPid(display) {
  return Number(readFileSync(`/tmp/.X${display.slice(1)}-lock`, 'utf8').trim());
}

// The sender's counters that add up over the window; the rest are read at its end.
const SENDER_COUNTS = [
  'framesDrawn',
  'framesCaptured',
  'framesEncoded',
  'framesSent',
  'bytesSent',
  'nackCount',
  'keyFrameRequests',
  'cpuLimitedSeconds',
  'bandwidthLimitedSeconds',
];

/** What the phone did within the window of `seconds`: where its frames went, what it sent, and what held it back. */
function senderCounts(before, after, seconds) {
  const counts = Object.fromEntries(SENDER_COUNTS.map((key) => [key, (after[key] ?? 0) - (before[key] ?? 0)]));
  return {
    ...counts,
    codec: (after.codec ?? '').replace(/^video\//, ''),
    frameWidth: after.frameWidth ?? 0,
    frameHeight: after.frameHeight ?? 0,
    bitrate: (counts.bytesSent * 8) / seconds,
    availableOutgoingBitrate: after.availableOutgoingBitrate,
  };
}

function describeSender(sender) {
  const estimate = sender.availableOutgoingBitrate;
  return (
    `${sender.codec} ${sender.frameWidth}x${sender.frameHeight} at ${(sender.bitrate / 1e6).toFixed(2)} Mbit/s; ` +
    `frames drawn ${sender.framesDrawn}, captured ${sender.framesCaptured}, encoded ${sender.framesEncoded}, ` +
    `sent ${sender.framesSent}; NACKs ${sender.nackCount}, ` +
    `key-frame requests ${sender.keyFrameRequests}; limited by CPU ${sender.cpuLimitedSeconds.toFixed(1)} s, ` +
    `by bandwidth ${sender.bandwidthLimitedSeconds.toFixed(1)} s; ` +
    `bandwidth estimate ${estimate == null ? '-' : `${(estimate / 1e6).toFixed(2)} Mbit/s`}`
  );
}
