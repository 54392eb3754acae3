// A screen sees dozens of casts a day for months: the stream page with its
// real session manager and transport (over the fake host and socket), shown
// and left fifty times in a row, must leave nothing behind in the page or the
// host: no host subscription, no listener on the long-lived session manager,
// no timer, no open socket and no video element still holding a stream.
import { act, cleanup, render, screen } from "@testing-library/react";
import { Provider } from "react-redux";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost } from "../../net/testing/fakeHostBridge";
import { FakeWebSocket } from "../../net/testing/fakeWebSocket";
import { SessionManager } from "../../net/sessionManager";
import { createAppStore } from "../store";
import { StreamPage } from "./StreamPage";

vi.mock("../../net/hostBridge", () => import("../../net/testing/fakeHostBridge"));
vi.mock("../../net/globalConfig", () => ({ getBackendHost: () => "cast.example.test" }));
vi.mock("../usePublicIP", () => ({ usePublicIP: () => ({ ip: "203.0.113.5", loading: false, error: null }) }));

const VALID = "/stream?ip=10.0.0.2&port=3001&deviceType=phone&ts=1700000000000";
const CASTS = 50;

/** jsdom has no MediaStream; the web view does. */
class FakeMediaStream {}

/** Counts the session manager's listeners: each `on` adds one, each call of its remover takes it away. */
function countListeners(manager: SessionManager): { live: () => number } {
  let live = 0;
  const on = manager.on.bind(manager);
  vi.spyOn(manager, "on").mockImplementation((event, listener) => {
    const remove = on(event, listener);
    live += 1;
    let removed = false;
    return () => {
      if (!removed) live -= 1;
      removed = true;
      remove();
    };
  });
  return { live: () => live };
}

describe("the stream page, cast after cast", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    fakeHost.reset();
    FakeWebSocket.instances = [];
    vi.stubGlobal("WebSocket", FakeWebSocket);
    vi.stubGlobal("MediaStream", FakeMediaStream);
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    // jsdom plays no media.
    vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it(`shown and left ${CASTS} times leaves no subscription, listener, timer, socket or stream behind`, async () => {
    const listeners = countListeners(SessionManager.getInstance());
    const videos: HTMLVideoElement[] = [];
    for (let cast = 0; cast < CASTS; cast++) {
      const view = render(
        <Provider store={createAppStore()}>
          <MemoryRouter initialEntries={[VALID]}>
            <StreamPage />
          </MemoryRouter>
        </Provider>,
      );
      await act(async () => FakeWebSocket.latest().serverOpen());
      await act(async () => {
        fakeHost.deliver("native-webrtc:primary:connection-state", { state: "connected" });
      });
      await act(async () => void vi.advanceTimersByTime(3000));
      const video = screen.getByTestId("plumo-video").querySelector("video")!;
      expect(video.srcObject).toBeInstanceOf(FakeMediaStream);
      videos.push(video);
      view.unmount();
    }

    expect(FakeWebSocket.instances).toHaveLength(CASTS);
    expect(FakeWebSocket.instances.filter((socket) => socket.closeCalls === 0)).toEqual([]);
    expect(fakeHost.subscriptionCount()).toBe(0);
    expect(listeners.live()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
    expect(videos.filter((video) => video.srcObject !== null)).toEqual([]);
  });
});
