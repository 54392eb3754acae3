import { describe, expect, it } from "vitest";
import { panelFigures, type ReceiverStatistics } from "./receiverStatistics";

const START: ReceiverStatistics = {
  timestampMs: 10_000,
  codec: "H264",
  width: 1280,
  height: 720,
  framesReceived: 300,
  framesDecoded: 299,
  framesShown: 290,
  videoJitterBufferDelay: 6,
  audioJitterBufferDelay: 24,
  audioJitterBufferEmittedCount: 480_000,
  totalDisplayTime: 4,
  totalDecodeTime: 1.5,
  framesDecodeTimed: 299,
  avSkewMs: 12.4,
  packetsReceived: 10_000,
  packetsLost: 10,
  nackCount: 5,
  retransmittedPacketsReceived: 4,
  bytesReceived: 2_500_000,
  candidatePair: "127.0.0.1:50000 host <-> 127.0.0.1:40000 host udp",
};

// Two seconds later: 60 frames in, 60 decoded, 58 shown; 20 ms each in the
// video buffer, 25 ms per sample of sound; 4.5 ms decode, 15 ms display; 990 packets and 10
// lost; 6 retransmitted after 8 NACKs; 1 MB.
const TWO_SECONDS_LATER: ReceiverStatistics = {
  ...START,
  timestampMs: 12_000,
  framesReceived: 360,
  framesDecoded: 359,
  framesShown: 348,
  videoJitterBufferDelay: 6 + 60 * 0.02,
  audioJitterBufferDelay: 24 + 96_000 * 0.025,
  audioJitterBufferEmittedCount: 576_000,
  totalDisplayTime: 4 + 58 * 0.015,
  totalDecodeTime: 1.5 + 60 * 0.0045,
  framesDecodeTimed: 359,
  avSkewMs: -7,
  packetsReceived: 10_990,
  packetsLost: 20,
  nackCount: 13,
  retransmittedPacketsReceived: 10,
  bytesReceived: 3_500_000,
};

describe("panelFigures", () => {
  it("turns two readings into figures per second and per frame over the time between them", () => {
    const figures = panelFigures(START, TWO_SECONDS_LATER);
    expect(figures).toMatchObject({
      codec: "H264",
      width: 1280,
      height: 720,
      framesReceivedPerSecond: 30,
      framesDecodedPerSecond: 30,
      framesShownPerSecond: 29,
      avSkewMs: -7,
      packetsLost: 20,
      retransmissionsPerSecond: 3,
      nacksPerSecond: 4,
      megabitsPerSecond: 4,
    });
    expect(figures.videoJitterBufferMs).toBeCloseTo(20);
    expect(figures.audioJitterBufferMs).toBeCloseTo(25);
    expect(figures.decodeTimeMs).toBeCloseTo(4.5);
    expect(figures.displayTimeMs).toBeCloseTo(15);
    expect(figures.lossPercent).toBeCloseTo(1);
  });

  it.each([
    ["the first reading", null, START],
    ["a reading from the same instant", START, START],
    [
      "a new connection whose totals restarted",
      TWO_SECONDS_LATER,
      { ...START, timestampMs: 14_000, framesReceived: 3 },
    ],
  ])("gives no rates for %s, only the figures that stand alone", (_, previous, current) => {
    const figures = panelFigures(previous, current);
    expect(figures.framesReceivedPerSecond).toBeNull();
    expect(figures.videoJitterBufferMs).toBeNull();
    expect(figures.megabitsPerSecond).toBeNull();
    expect(figures.lossPercent).toBeNull();
    expect(figures.codec).toBe("H264");
    expect(figures.candidatePair).toBe(START.candidatePair);
  });

  it("gives no per-frame delay over a second in which no frame came", () => {
    const stalled = { ...START, timestampMs: 11_000, packetsReceived: 10_000 };
    const figures = panelFigures(START, stalled);
    expect(figures.framesReceivedPerSecond).toBe(0);
    expect(figures.videoJitterBufferMs).toBeNull();
    expect(figures.decodeTimeMs).toBeNull();
    expect(figures.displayTimeMs).toBeNull();
    expect(figures.lossPercent).toBe(0);
  });
});
