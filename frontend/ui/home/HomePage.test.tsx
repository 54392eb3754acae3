// The home screen's own rules, with the watchers it builds on replaced by
// controllable fakes: splash timeline, overlay precedence, the hand-over to
// the stream screen, the legacy redirect, which entries are polled, and the
// pair grant asked for during the splash.
import { ThemeProvider } from "@mui/material/styles";
import { act, cleanup, render, screen } from "@testing-library/react";
import { Provider } from "react-redux";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deriveDeviceEntry, type DeviceEntry } from "../../net/deviceEntry";
import { createAppStore, setAlreadyInUse, type AppStore } from "../store";
import { createAppTheme } from "../theme";
import { HomePage } from "./HomePage";

// Watcher results the test changes while the page is mounted; the fake hooks re-render on each change.
const fakes = vi.hoisted(() => {
  const listeners = new Set<() => void>();
  return {
    publicIP: { ip: "203.0.113.7" as string | null, loading: true, error: null },
    listen: { deviceEntry: null as unknown, loading: false, error: null, version: "" },
    checkPhoneExists: vi.fn(),
    leaveFrontEnd: vi.fn(),
    prefetchPairGrant: vi.fn(),
    dropPairGrantPrefetch: vi.fn(),
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    changed() {
      listeners.forEach((listener) => listener());
    },
  };
});
vi.mock("../usePublicIP", async () => {
  const { useSyncExternalStore } = await import("react");
  return { usePublicIP: () => useSyncExternalStore(fakes.subscribe, () => fakes.publicIP) };
});
vi.mock("../listen/useCastScreenListen", async () => {
  const { useSyncExternalStore } = await import("react");
  return { useCastScreenListen: () => useSyncExternalStore(fakes.subscribe, () => fakes.listen) };
});
vi.mock("../../net/endpoints", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../net/endpoints")>()),
  checkPhoneExists: fakes.checkPhoneExists,
}));
vi.mock("./usePairGrant", () => ({
  usePairGrant: () => ({ qrUrl: null, expiresAt: null, loading: true, error: null }),
}));
vi.mock("../pageAddress", () => ({ setPageAddress: fakes.leaveFrontEnd }));
vi.mock("../../net/pairGrantPrefetch", () => ({
  prefetchPairGrant: fakes.prefetchPairGrant,
  dropPairGrantPrefetch: fakes.dropPairGrantPrefetch,
}));

const NOW = 1_800_000_000_000;
let store: AppStore;
let router: ReturnType<typeof createMemoryRouter>;

function announce(fields: Record<string, unknown>): void {
  fakes.listen = { ...fakes.listen, deviceEntry: deriveDeviceEntry(fields) as DeviceEntry };
}

function renderHome() {
  router = createMemoryRouter(
    [
      { path: "/", element: <HomePage /> },
      { path: "/stream", element: <p>stream screen</p> },
    ],
    { initialEntries: ["/"] },
  );
  const tree = () => (
    <Provider store={store}>
      <ThemeProvider theme={createAppTheme("dark")}>
        <RouterProvider router={router} />
      </ThemeProvider>
    </Provider>
  );
  render(tree());
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const splash = () => screen.queryByTestId("splash-panel");

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  store = createAppStore();
  fakes.publicIP = { ip: "203.0.113.7", loading: true, error: null };
  fakes.listen = { deviceEntry: null, loading: false, error: null, version: "" };
  fakes.checkPhoneExists.mockReset().mockResolvedValue(false);
  fakes.leaveFrontEnd.mockReset();
  fakes.prefetchPairGrant.mockReset();
  fakes.dropPairGrantPrefetch.mockReset();
  vi.spyOn(console, "log").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("splash timeline", () => {
  it("loading that ends at T: logo moves at T+500, layout at T+1500, texts revealed by T+3000", async () => {
    renderHome();
    await advance(5000);
    expect(splash()).not.toBeNull();

    fakes.publicIP = { ...fakes.publicIP, loading: false };
    act(() => fakes.changed());
    await advance(499);
    expect(getComputedStyle(splash()!).width).toBe("100%");
    await advance(1);
    expect(getComputedStyle(splash()!).width).toBe("50%");
    await advance(999);
    expect(splash()).not.toBeNull();
    await advance(1);
    expect(splash()).toBeNull();
    const texts = screen.getByTestId("welcome-texts");
    expect(getComputedStyle(texts).opacity).toBe("0");
    await advance(500);
    // The reveal starts at T+2000 and runs its 1 s transition to T+3000.
    expect(getComputedStyle(texts).opacity).toBe("1");
    expect(getComputedStyle(texts).transform).toBe("translateY(0)");
    expect(getComputedStyle(texts).transition).toContain("opacity 1s cubic-bezier(0.4,0,0.2,1)");
    expect(screen.getByText("Welcome to Plumo")).toBeTruthy();
  });

  it("loading that starts again before the splash is hidden starts the timeline over", async () => {
    fakes.publicIP = { ...fakes.publicIP, loading: false };
    renderHome();
    await advance(1000);
    fakes.listen = { ...fakes.listen, loading: true };
    act(() => fakes.changed());
    await advance(3000);
    expect(splash()).not.toBeNull();
    fakes.listen = { ...fakes.listen, loading: false };
    act(() => fakes.changed());
    await advance(1499);
    expect(splash()).not.toBeNull();
    await advance(1);
    expect(splash()).toBeNull();
  });
});

describe("pair grant asked during the splash", () => {
  it("is asked once the public IP is known, not again when the layout replaces the splash, and dropped at unmount", async () => {
    fakes.publicIP = { ip: null, loading: true, error: null };
    renderHome();
    await advance(1000);
    expect(fakes.prefetchPairGrant).not.toHaveBeenCalled();

    fakes.publicIP = { ip: "203.0.113.7", loading: false, error: null };
    act(() => fakes.changed());
    expect(fakes.prefetchPairGrant).toHaveBeenCalledTimes(1);
    expect(fakes.prefetchPairGrant).toHaveBeenCalledWith("203.0.113.7");
    await advance(1500);
    expect(splash()).toBeNull();
    expect(fakes.prefetchPairGrant).toHaveBeenCalledTimes(1);
    expect(fakes.dropPairGrantPrefetch).not.toHaveBeenCalled();

    cleanup();
    expect(fakes.dropPairGrantPrefetch).toHaveBeenCalledTimes(1);
  });

  it("is not asked while another tab or device holds the screen", async () => {
    act(() => void store.dispatch(setAlreadyInUse(true)));
    renderHome();
    await advance(1000);
    expect(fakes.prefetchPairGrant).not.toHaveBeenCalled();
  });
});

describe("hand-over", () => {
  it("moves to the stream screen with every value percent-encoded and port 3001", async () => {
    fakes.checkPhoneExists.mockResolvedValue(true);
    announce({
      private_ip: "192.168.1.20",
      device_type: "android tv",
      timestamp: NOW - 1000,
      token: "a+b/c=d&e",
      room_code: "R&1",
    });
    renderHome();
    await advance(0);
    expect(fakes.checkPhoneExists).toHaveBeenCalledWith("203.0.113.7", "192.168.1.20");
    expect(router.state.location.pathname).toBe("/stream");
    const query = new URLSearchParams(router.state.location.search);
    expect(Object.fromEntries(query)).toEqual({
      ip: "192.168.1.20",
      port: "3001",
      deviceType: "android tv",
      ts: String(NOW - 1000),
      token: "a+b/c=d&e",
      room_id: "R&1",
    });
    expect(router.state.historyAction).toBe("PUSH");
  });

  it("an entry without token or room gives empty values", async () => {
    fakes.checkPhoneExists.mockResolvedValue(true);
    announce({ private_ip: "192.168.1.20", device_type: "ios", timestamp: NOW - 1000 });
    renderHome();
    await advance(0);
    expect(router.state.location.search).toMatch(/&token=&room_id=$/);
  });

  it("the overlay takes precedence over a pending hand-over", async () => {
    fakes.checkPhoneExists.mockResolvedValue(true);
    announce({ private_ip: "192.168.1.20", timestamp: NOW - 1000 });
    store.dispatch(setAlreadyInUse(true));
    renderHome();
    await advance(0);
    expect(router.state.location.pathname).toBe("/");
    expect(screen.getByText("You are already connected in another tab or device")).toBeTruthy();
    expect(splash()).toBeNull();
  });

  it("alreadyInUse set during the splash replaces it with the overlay at once", async () => {
    renderHome();
    expect(splash()).not.toBeNull();
    act(() => {
      store.dispatch(setAlreadyInUse(true));
    });
    expect(splash()).toBeNull();
    expect(screen.getByTestId("already-in-use-overlay")).toBeTruthy();
  });

  it("a version 0 announcement leaves for the legacy web app", async () => {
    fakes.listen = { ...fakes.listen, version: "v1" };
    announce({ private_ip: "192.168.1.20", version: 0, timestamp: NOW });
    renderHome();
    expect(fakes.leaveFrontEnd).toHaveBeenCalledTimes(1);
    expect(fakes.leaveFrontEnd.mock.calls[0][0]).toMatch(/^https:\/\//);
  });
});

describe("presence poll", () => {
  it.each([
    {
      rule: "a stale entry (2 h old) is never polled",
      fields: { private_ip: "192.168.1.20", timestamp: NOW - 7_200_000 },
      ip: "203.0.113.7",
    },
    { rule: "an entry without a private IP is never polled", fields: { timestamp: NOW }, ip: "203.0.113.7" },
    { rule: "nothing is polled without a public IP", fields: { private_ip: "192.168.1.20", timestamp: NOW }, ip: null },
  ])("$rule", async ({ fields, ip }) => {
    fakes.publicIP = { ip, loading: false, error: null };
    announce(fields);
    renderHome();
    await advance(10000);
    expect(fakes.checkPhoneExists).not.toHaveBeenCalled();
  });

  it("a recent phone that does not answer is asked every 2000 ms, a failed check changes nothing", async () => {
    fakes.publicIP = { ...fakes.publicIP, loading: false };
    fakes.checkPhoneExists.mockRejectedValueOnce(new Error("offline"));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    announce({ private_ip: "192.168.1.20", public_ip: "198.51.100.4", timestamp: NOW - 90_000 });
    renderHome();
    await advance(0);
    expect(fakes.checkPhoneExists).toHaveBeenCalledTimes(1);
    await advance(1999);
    expect(fakes.checkPhoneExists).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(fakes.checkPhoneExists).toHaveBeenCalledTimes(2);
    await advance(4000);
    expect(fakes.checkPhoneExists).toHaveBeenCalledTimes(4);
    expect(router.state.location.pathname).toBe("/");
    expect(screen.getByText(/^Trying to connect to a device seen \d+ (seconds|minutes) ago\.\.\.$/)).toBeTruthy();
  });
});
