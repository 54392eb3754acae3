// The native receiver's figures for the on-screen statistics panel, read
// through the host once per poll, and the per-second figures the panel shows,
// worked out from two readings over exactly the time between them.
import { invokeCommand } from "./hostBridge";

/** One reading: running totals since the connection began, and current figures. */
export interface ReceiverStatistics {
  timestampMs: number;
  codec: string;
  width: number;
  height: number;
  framesReceived: number;
  framesDecoded: number;
  framesShown: number;
  videoJitterBufferDelay: number; // seconds, summed over frames received
  audioJitterBufferDelay: number; // seconds, summed over samples
  audioJitterBufferEmittedCount: number;
  totalDisplayTime: number; // seconds, summed over frames shown
  totalDecodeTime: number; // seconds, summed over the frames the decoder was timed on
  framesDecodeTimed: number;
  avSkewMs: number | null;
  packetsReceived: number;
  packetsLost: number;
  nackCount: number;
  retransmittedPacketsReceived: number;
  bytesReceived: number;
  candidatePair: string;
}

/** What the panel shows; null where the two readings give no figure yet. */
export interface StatisticsPanelFigures {
  codec: string;
  width: number;
  height: number;
  framesReceivedPerSecond: number | null;
  framesDecodedPerSecond: number | null;
  framesShownPerSecond: number | null;
  videoJitterBufferMs: number | null;
  audioJitterBufferMs: number | null;
  decodeTimeMs: number | null;
  displayTimeMs: number | null;
  avSkewMs: number | null;
  lossPercent: number | null;
  packetsLost: number;
  retransmissionsPerSecond: number | null;
  nacksPerSecond: number | null;
  megabitsPerSecond: number | null;
  candidatePair: string;
}

/** The role's figures, or null while its receiver has no connection. Fails when the role has no receiver. */
export function readReceiverStatistics(role: string): Promise<ReceiverStatistics | null> {
  return invokeCommand<ReceiverStatistics | null>("read_receiver_statistics", { role });
}

/** Whether the screen was started with the panel showing. */
export async function statisticsPanelAtStart(): Promise<boolean> {
  return (await invokeCommand<boolean>("statistics_panel_at_start")) === true;
}

function ratio(part: number, whole: number): number | null {
  return whole > 0 && part >= 0 ? part / whole : null;
}

export function panelFigures(previous: ReceiverStatistics | null, current: ReceiverStatistics): StatisticsPanelFigures {
  const seconds = previous ? (current.timestampMs - previous.timestampMs) / 1000 : 0;
  // Totals that went down belong to a new connection: no rates across it.
  const comparable = previous !== null && seconds > 0 && current.framesReceived >= previous.framesReceived;
  const change = (pick: (reading: ReceiverStatistics) => number) =>
    comparable && previous ? pick(current) - pick(previous) : 0;
  const perSecond = (pick: (reading: ReceiverStatistics) => number) =>
    comparable ? ratio(change(pick), seconds) : null;
  const milliseconds = (value: number | null) => (value === null ? null : value * 1000);
  const received = change((r) => r.packetsReceived);
  const lost = change((r) => r.packetsLost);
  return {
    codec: current.codec,
    width: current.width,
    height: current.height,
    framesReceivedPerSecond: perSecond((r) => r.framesReceived),
    framesDecodedPerSecond: perSecond((r) => r.framesDecoded),
    framesShownPerSecond: perSecond((r) => r.framesShown),
    videoJitterBufferMs: milliseconds(
      ratio(
        change((r) => r.videoJitterBufferDelay),
        change((r) => r.framesReceived),
      ),
    ),
    audioJitterBufferMs: milliseconds(
      ratio(
        change((r) => r.audioJitterBufferDelay),
        change((r) => r.audioJitterBufferEmittedCount),
      ),
    ),
    decodeTimeMs: milliseconds(
      ratio(
        change((r) => r.totalDecodeTime),
        change((r) => r.framesDecodeTimed),
      ),
    ),
    displayTimeMs: milliseconds(
      ratio(
        change((r) => r.totalDisplayTime),
        change((r) => r.framesShown),
      ),
    ),
    avSkewMs: current.avSkewMs,
    lossPercent: comparable ? (ratio(Math.max(lost, 0), received + Math.max(lost, 0)) ?? 0) * 100 : null,
    packetsLost: current.packetsLost,
    retransmissionsPerSecond: perSecond((r) => r.retransmittedPacketsReceived),
    nacksPerSecond: perSecond((r) => r.nackCount),
    megabitsPerSecond: comparable ? (change((r) => r.bytesReceived) * 8) / seconds / 1e6 : null,
    candidatePair: current.candidatePair,
  };
}
