import { act, cleanup, render, screen } from "@testing-library/react";
import { Provider } from "react-redux";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSession } from "../stream/testing/fakeSession";
import { initialPhoneState } from "../../net/phoneState";
import { fakeHost } from "../../net/testing/fakeHostBridge";
import { createAppStore, setSecondScreenConnected } from "../store";
import { SplitScreen } from "./SplitScreen";
import { SECOND_PHONE_POLL_MS } from "./useSecondPhonePresence";

vi.mock("../../net/hostBridge", () => import("../../net/testing/fakeHostBridge"));

const fake = vi.hoisted(() => ({
  entry: null as Record<string, unknown> | null,
  present: false,
  checks: [] as [string, string][],
  secondary: null as unknown as FakeSession,
  secondaryArgs: [] as unknown[],
}));

vi.mock("../usePublicIP", () => ({
  usePublicIP: () => ({ ip: "203.0.113.5", loading: false, error: null }),
}));
vi.mock("../listen/useCastScreenListen", () => ({
  useCastScreenListen: () => ({ deviceEntry: fake.entry, loading: false, error: null, version: "v2" }),
}));
vi.mock("../../net/endpoints", () => ({
  checkPhoneExists: async (publicIP: string, privateIP: string) => {
    fake.checks.push([publicIP, privateIP]);
    return fake.present;
  },
}));
vi.mock("../home/PairingQrPanel", () => ({ PairingQrPanel: () => <div data-testid="pairing-qr-panel" /> }));
vi.mock("../../net/sessionManager", () => ({
  getSecondarySession: (...args: unknown[]) => {
    fake.secondaryArgs = args;
    return fake.secondary;
  },
}));

function renderSplit(orientation: string, store = createAppStore()) {
  const phoneState = { ...initialPhoneState(), layoutType: "splitscreen", orientation };
  render(
    <Provider store={store}>
      <MemoryRouter initialEntries={["/stream?ip=10.0.0.2&port=3001&deviceType=phone&ts=1&token=t%2B1&room_id=r9"]}>
        <SplitScreen
          phoneState={phoneState}
          stream={null}
          muted={false}
          videoRef={{ current: null }}
          onViewport={vi.fn()}
        />
      </MemoryRouter>
    </Provider>,
  );
  return store;
}

const secondPane = () => screen.getByTestId("split-second-pane");
const layout = () => secondPane().parentElement!.dataset.layout;

describe("SplitScreen", () => {
  beforeEach(() => {
    fakeHost.reset();
    vi.useFakeTimers();
    fake.entry = { privateIP: "10.0.0.7", publicIP: "203.0.113.5", timestamp: Date.now(), token: "", room_id: "" };
    fake.present = false;
    fake.checks = [];
    fake.secondary = new FakeSession();
    vi.spyOn(console, "log").mockImplementation(() => undefined);
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("keeps the QR code and polls every 2000 ms while the second phone is absent", async () => {
    renderSplit("portrait");
    await act(async () => vi.advanceTimersByTimeAsync(SECOND_PHONE_POLL_MS * 2));
    expect(fake.checks).toEqual(Array(3).fill(["203.0.113.5", "10.0.0.7"]));
    expect(screen.getByTestId("pairing-qr-panel")).toBeTruthy();
    expect(fakeHost.commands).toContainEqual(["clear_video_frame", { role: "secondary" }]);
  });

  it("never checks a second phone announced more than two hours ago", async () => {
    fake.entry = { ...fake.entry, timestamp: Date.now() - 2 * 60 * 60 * 1000 };
    renderSplit("portrait");
    await act(async () => vi.advanceTimersByTimeAsync(SECOND_PHONE_POLL_MS * 3));
    expect(fake.checks).toEqual([]);
  });

  it("stacks the panes only when the primary is in landscape and a second phone is connected", async () => {
    const store = renderSplit("landscapeRight");
    expect(layout()).toBe("side-by-side");

    fake.present = true;
    await act(async () => vi.advanceTimersByTimeAsync(SECOND_PHONE_POLL_MS));
    expect(layout()).toBe("stacked");
    expect(fake.secondaryArgs).toEqual(["10.0.0.7", 3001, "t+1", "r9"]);
    const checksWhileConnected = fake.checks.length;
    await act(async () => vi.advanceTimersByTimeAsync(SECOND_PHONE_POLL_MS * 3));
    expect(fake.checks).toHaveLength(checksWhileConnected);

    fake.present = false;
    act(() => void store.dispatch(setSecondScreenConnected(false)));
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(layout()).toBe("side-by-side");
    expect(fake.secondary.stop).toHaveBeenCalled();
    expect(screen.getByTestId("pairing-qr-panel")).toBeTruthy();
  });

  it("backs off while the second phone's sessions end at once, and checks at once after one that lasted", async () => {
    fake.present = true;
    const store = renderSplit("portrait");
    await act(async () => vi.advanceTimersByTimeAsync(0));
    /** The second phone's session ends; the next check must come `ms` later. */
    const endSessionAndCheckAfter = async (ms: number) => {
      fake.checks = [];
      act(() => void store.dispatch(setSecondScreenConnected(false)));
      if (ms > 0) {
        await act(async () => vi.advanceTimersByTimeAsync(ms - 1));
        expect(fake.checks).toEqual([]);
      }
      await act(async () => vi.advanceTimersByTimeAsync(1));
      expect(fake.checks).toHaveLength(1);
      expect(store.getState().ui.secondScreenConnected).toBe(true);
    };

    for (const delay of [3000, 3900, 5070, 6591, 8568, 10000, 10000]) await endSessionAndCheckAfter(delay);
    await act(async () => vi.advanceTimersByTimeAsync(5000));
    await endSessionAndCheckAfter(0);
    await endSessionAndCheckAfter(3000);
  });

  it("leaving the split layout clears the second phone's flag, so the next split screen checks again", async () => {
    fake.present = true;
    const store = renderSplit("portrait");
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(store.getState().ui.secondScreenConnected).toBe(true);

    cleanup();
    expect(store.getState().ui.secondScreenConnected).toBe(false);
    expect(fake.secondary.stop).toHaveBeenCalled();

    fake.checks = [];
    fake.present = false;
    renderSplit("portrait", store);
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(fake.checks).toEqual([["203.0.113.5", "10.0.0.7"]]);
    expect(screen.getByTestId("pairing-qr-panel")).toBeTruthy();
  });

  it("lays the second phone out with the primary's layout type, whatever it reports", async () => {
    fake.present = true;
    renderSplit("portrait");
    await act(async () => vi.advanceTimersByTimeAsync(0));
    await act(async () => fake.secondary.emit("connected"));
    await act(async () =>
      fake.secondary.emit("phoneState", { ...initialPhoneState(), layoutType: "none", orientation: "landscapeLeft" }),
    );
    const video = secondPane().querySelector("video")!;
    expect(video.style.transform).toContain("rotate(90deg)");
    expect(console.log).toHaveBeenCalledWith(
      "secondary screen setPhoneState",
      expect.objectContaining({ layoutType: "none" }),
    );
  });
});
