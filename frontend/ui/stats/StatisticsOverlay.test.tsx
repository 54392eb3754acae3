import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost } from "../../net/testing/fakeHostBridge";
import type { ReceiverStatistics } from "../../net/receiverStatistics";
import { StatisticsOverlay } from "./StatisticsOverlay";
import { STATISTICS_POLL_MS } from "./useReceiverStatistics";

vi.mock("../../net/hostBridge", () => import("../../net/testing/fakeHostBridge"));

function reading(seconds: number): ReceiverStatistics {
  return {
    timestampMs: seconds * 1000,
    codec: "VP8",
    width: 640,
    height: 360,
    framesReceived: seconds * 30,
    framesDecoded: seconds * 30,
    framesShown: seconds * 30,
    videoJitterBufferDelay: seconds * 30 * 0.012,
    audioJitterBufferDelay: 0,
    audioJitterBufferEmittedCount: 0,
    totalDisplayTime: seconds * 30 * 0.008,
    totalDecodeTime: seconds * 30 * 0.0052,
    framesDecodeTimed: seconds * 30,
    avSkewMs: 5,
    packetsReceived: seconds * 100,
    packetsLost: 0,
    nackCount: 0,
    retransmittedPacketsReceived: 0,
    bytesReceived: seconds * 250_000,
    candidatePair: "10.0.0.2:50000 host <-> 10.0.0.9:40000 host udp",
  };
}

async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

describe("StatisticsOverlay", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    fakeHost.reset();
    let seconds = 10;
    // The primary phone casts; there is no second one.
    fakeHost.answers.set("read_receiver_statistics", (args) => (args.role === "primary" ? reading(seconds++) : null));
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it.each([
    ["without --stats: hidden until the I key", false, [false, true, false]],
    ["with --stats: shown until the I key", true, [true, false, true]],
  ])("%s", async (_, atStart, shownAfterEachPress) => {
    fakeHost.answers.set("statistics_panel_at_start", () => atStart);
    render(<StatisticsOverlay />);
    await settle();
    for (const [press, shown] of shownAfterEachPress.entries()) {
      if (press > 0) fireEvent.keyDown(window, { key: press === 1 ? "i" : "Info" });
      await settle();
      expect(screen.queryByTestId("statistics-overlay") !== null, `after ${press} presses`).toBe(shown);
    }
  });

  it("shows the figures read back once a second, for the phones that cast only", async () => {
    fakeHost.answers.set("statistics_panel_at_start", () => true);
    render(<StatisticsOverlay />);
    await settle();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(STATISTICS_POLL_MS);
    });
    expect(screen.getByTestId("statistics-panel-primary")).toBeTruthy();
    expect(screen.queryByTestId("statistics-panel-secondary")).toBeNull();
    expect(screen.getByTestId("statistics-primary").textContent).toBe("VP8 640×360");
    expect(screen.getByTestId("statistics-frames/s").textContent).toBe("30 received · 30 decoded · 30 shown");
    expect(screen.getByTestId("statistics-jitter buffer").textContent).toBe("video 12 ms · audio …");
    expect(screen.getByTestId("statistics-per frame").textContent).toBe("decode 5.2 ms · display 8 ms");
    expect(screen.getByTestId("statistics-A/V skew").textContent).toBe("+5 ms");
    expect(screen.getByTestId("statistics-bitrate").textContent).toBe("2.00 Mbit/s");
    expect(screen.getByTestId("statistics-ICE pair").textContent).toBe(
      "10.0.0.2:50000 host <-> 10.0.0.9:40000 host udp",
    );
  });

  it("stops reading when hidden", async () => {
    fakeHost.answers.set("statistics_panel_at_start", () => true);
    render(<StatisticsOverlay />);
    await settle();
    fireEvent.keyDown(window, { key: "i" });
    await settle();
    const reads = fakeHost.commandNames().filter((name) => name === "read_receiver_statistics").length;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(5 * STATISTICS_POLL_MS);
    });
    expect(fakeHost.commandNames().filter((name) => name === "read_receiver_statistics").length).toBe(reads);
  });
});
