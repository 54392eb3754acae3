import { act, cleanup, render, screen } from "@testing-library/react";
import { Provider } from "react-redux";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSession } from "./testing/fakeSession";
import type { PhoneState } from "../../net/phoneState";
import type { PublicIPState } from "../usePublicIP";
import { fakeHost } from "../../net/testing/fakeHostBridge";
import { createAppStore } from "../store";
import { StreamPage } from "./StreamPage";

vi.mock("../../net/hostBridge", () => import("../../net/testing/fakeHostBridge"));

const fake = vi.hoisted(() => ({
  session: null as unknown as FakeSession,
  publicIP: { ip: "203.0.113.5", loading: false, error: null } as PublicIPState,
}));

vi.mock("../../net/sessionManager", () => ({ getPrimarySession: () => fake.session }));
vi.mock("../usePublicIP", () => ({ usePublicIP: () => fake.publicIP }));

const VALID = "/stream?ip=10.0.0.2&port=3001&deviceType=phone&ts=1700000000000";

function renderPage(address: string) {
  const store = createAppStore();
  const page = () => (
    <Provider store={store}>
      <MemoryRouter initialEntries={[address]}>
        <StreamPage />
      </MemoryRouter>
    </Provider>
  );
  const view = render(page());
  return { ...view, redraw: () => view.rerender(page()) };
}

describe("StreamPage", () => {
  afterEach(cleanup);
  beforeEach(() => {
    fakeHost.reset();
    fake.session = new FakeSession();
    fake.publicIP = { ip: "203.0.113.5", loading: false, error: null };
    vi.spyOn(console, "log").mockImplementation(() => undefined);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
  });

  it.each([
    ["valid parameters while connecting", VALID, "connecting-view"],
    ["no ts", "/stream?ip=10.0.0.2&port=3001&deviceType=phone", "invalid-stream-view"],
    ["a port that is not a number", "/stream?ip=10.0.0.2&port=x&deviceType=phone&ts=5", "invalid-stream-view"],
  ])("shows the right view for %s", (_, address, testId) => {
    renderPage(address);
    expect(screen.getByTestId(testId)).toBeTruthy();
  });

  it("shows the invalid-stream view when the host cannot run the session", () => {
    renderPage(VALID);
    act(() => fake.session.emit("unavailable"));
    expect(screen.getByTestId("invalid-stream-view")).toBeTruthy();
  });

  it("lets a lost phone take precedence over a bad address", () => {
    renderPage("/stream?ip=10.0.0.2");
    act(() => fake.session.emit("disconnected"));
    expect(screen.getByTestId("disconnected-view")).toBeTruthy();
  });

  it("starts the session only once the public address has settled", () => {
    fake.publicIP = { ip: null, loading: true, error: null };
    const view = renderPage(VALID);
    expect(fake.session.started).toBe(0);

    fake.publicIP = { ip: "203.0.113.5", loading: false, error: null };
    view.rerender(
      <Provider store={createAppStore()}>
        <MemoryRouter initialEntries={[VALID]}>
          <StreamPage />
        </MemoryRouter>
      </Provider>,
    );
    expect(fake.session.started).toBe(1);
    view.unmount();
    expect(fake.session.stopped).toBe(1);
  });

  it("a session started again after the network came back shows its own status and phone state", async () => {
    const view = renderPage(VALID);
    await act(async () => fake.session.emit("connected"));
    await act(async () => fake.session.emit("phoneState", { ...({} as PhoneState), orientation: "landscapeLeft" }));
    await act(async () => fake.session.emit("disconnected"));

    fake.publicIP = { ip: null, loading: false, error: "offline" };
    view.redraw();
    fake.publicIP = { ip: "203.0.113.5", loading: false, error: null };
    view.redraw();
    expect(fake.session.started).toBe(2);
    expect(screen.getByTestId("connecting-view")).toBeTruthy();

    await act(async () => fake.session.emit("connected"));
    expect(screen.getByTestId("plumo-video").querySelector("video")!.style.transform).not.toContain("rotate");
  });

  it("keeps the display awake exactly while the stream is shown", async () => {
    renderPage(VALID);
    const sleepCommands = () =>
      fakeHost.commandNames().filter((name) => name === "prevent_display_sleep" || name === "allow_display_sleep");
    expect(sleepCommands()).toEqual([]);

    await act(async () => fake.session.emit("connected"));
    expect(screen.getByTestId("plumo-video")).toBeTruthy();
    await act(async () => fake.session.emit("disconnected"));
    await act(async () => fake.session.emit("connected"));
    expect(sleepCommands()).toEqual(["prevent_display_sleep", "allow_display_sleep", "prevent_display_sleep"]);
  });

  it("shows a render-texture stream as one upright picture even in the split layout", async () => {
    renderPage(VALID);
    await act(async () => fake.session.emit("connected"));
    await act(async () =>
      fake.session.emit("phoneState", {
        ...({} as PhoneState),
        layoutType: "splitscreen",
        streamScreen: "renderTexture",
        orientation: "landscapeLeft",
      }),
    );
    expect(screen.queryByTestId("split-first-pane")).toBeNull();
    expect(screen.getByTestId("plumo-video").querySelector("video")!.style.transform).not.toContain("rotate");
  });
});
