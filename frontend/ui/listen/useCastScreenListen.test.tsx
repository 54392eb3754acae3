// The watcher as the screens use it: it waits for the configuration, stops
// for good once another tab holds the screen, undoes its run when an input
// changes, and reports announcements with their protocol generation. What it
// must not send is checked on what it starts (each fetch and socket is
// recorded as it is made), never by waiting a while for nothing to arrive.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { Provider } from "react-redux";
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import type { WebSocket as NodeWebSocket } from "ws";
import {
  startTestBackend,
  useNodeWebSocket,
  waitForIo,
  type TestBackend,
} from "../../net/testing/castScreenTestBackend";
import { createAppStore, setTabID, type AppStore } from "../store";
import { useCastScreenListen } from "./useCastScreenListen";

const config = vi.hoisted(() => ({ isReady: true, host: "" }));
vi.mock("../GlobalConfigProvider", () => ({ useGlobalConfig: () => ({ isReady: config.isReady, configVersion: 0 }) }));
vi.mock("../../net/globalConfig", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../net/globalConfig")>()),
  getBackendHost: () => config.host,
}));

let backend: TestBackend;
let store: AppStore;
let fetches: MockInstance<typeof fetch>;
const socketsMade: NodeWebSocket[] = [];

interface Inputs {
  publicIP: string | null;
  privateIPs: string[];
  splitScreen?: boolean;
}

function renderWatcher(initial: Inputs) {
  const wrapper = ({ children }: { children: ReactNode }) => <Provider store={store}>{children}</Provider>;
  return renderHook((inputs: Inputs) => useCastScreenListen(inputs.publicIP, inputs.privateIPs, inputs.splitScreen), {
    initialProps: initial,
    wrapper,
  });
}

const lockRequests = () => backend.requestsTo("/v2/castscreen/lock");
const openSockets = () => backend.sockets.filter((socket) => socket.readyState === socket.OPEN);
/** Lock requests started so far (recorded when fetch is called, before anything is sent). */
const lockFetchesStarted = () => fetches.mock.calls.filter(([url]) => String(url).includes("/v2/castscreen/lock"));

beforeEach(async () => {
  backend = await startTestBackend();
  config.host = backend.host;
  config.isReady = true;
  store = createAppStore();
  store.dispatch(setTabID("tabA"));
  socketsMade.length = 0;
  useNodeWebSocket(socketsMade);
  fetches = vi.spyOn(globalThis, "fetch");
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  await backend.close();
});

describe("useCastScreenListen", () => {
  it("waits for the configuration: no lock request and loading until isReady", async () => {
    config.isReady = false;
    const view = renderWatcher({ publicIP: "203.0.113.7", privateIPs: [] });
    // The watch starts its lock request within the effect that starts it.
    expect(lockFetchesStarted()).toHaveLength(0);
    expect(view.result.current).toEqual({ deviceEntry: null, loading: true, error: null, version: "" });

    config.isReady = true;
    view.rerender({ publicIP: "203.0.113.7", privateIPs: [] });
    expect(lockFetchesStarted()).toHaveLength(1);
    await waitFor(() => expect(openSockets()).toHaveLength(1));
    expect(lockRequests()).toHaveLength(1);
    expect(lockRequests()[0].query.get("tabID")).toBe("tabA");
    await waitFor(() => expect(view.result.current.loading).toBe(false));
  });

  it("without a public IP it neither locks nor listens, and is done loading", async () => {
    const view = renderWatcher({ publicIP: null, privateIPs: [] });
    await waitFor(() => expect(view.result.current.loading).toBe(false));
    expect(backend.requests).toHaveLength(0);
  });

  it("a 409 marks the screen in use and stops all requests for good, even when the public IP changes", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
    backend.lockStatuses = [409];
    const view = renderWatcher({ publicIP: "203.0.113.7", privateIPs: [] });
    await waitForIo(() => store.getState().ui.alreadyInUse && !view.result.current.loading, "the refused lock");
    view.rerender({ publicIP: "203.0.113.8", privateIPs: [] });
    // A minute on the fake clock runs every lock retry and reconnection that
    // could be pending; each would start its request or socket as it ran.
    await vi.advanceTimersByTimeAsync(60000);
    expect(lockFetchesStarted()).toHaveLength(1);
    expect(socketsMade).toHaveLength(0);
  });

  it("a granted lock clears alreadyInUse", async () => {
    renderWatcher({ publicIP: "203.0.113.7", privateIPs: [] });
    await waitFor(() => expect(openSockets()).toHaveLength(1));
    expect(store.getState().ui.alreadyInUse).toBe(false);
  });

  it("an input change closes the previous run's socket before the new run listens; unmount closes the last", async () => {
    const view = renderWatcher({ publicIP: "203.0.113.7", privateIPs: [] });
    await waitFor(() => expect(openSockets()).toHaveLength(1));
    view.rerender({ publicIP: "203.0.113.7", privateIPs: ["192.168.1.20"], splitScreen: true });
    await waitFor(() => expect(backend.sockets).toHaveLength(2));
    await waitFor(() => expect(openSockets()).toEqual([backend.sockets[1]]));
    const listens = backend.requestsTo("/v2/castscreen/listen");
    expect(listens[1].query.get("privateIPs")).toBe("192.168.1.20");
    expect(lockRequests()).toHaveLength(2);

    view.unmount();
    await waitFor(() => expect(openSockets()).toHaveLength(0));
  });

  it("a new privateIPs list with the same addresses is no change", async () => {
    const view = renderWatcher({ publicIP: "203.0.113.7", privateIPs: ["192.168.1.20"] });
    await waitFor(() => expect(openSockets()).toHaveLength(1));
    view.rerender({ publicIP: "203.0.113.7", privateIPs: ["192.168.1.20"] });
    expect(lockFetchesStarted()).toHaveLength(1);
    // A list that does change starts a new run at once.
    view.rerender({ publicIP: "203.0.113.7", privateIPs: ["192.168.1.21"] });
    expect(lockFetchesStarted()).toHaveLength(2);
  });

  it("reports each announcement with its version; an unparseable frame sets the error, which later entries keep", async () => {
    const view = renderWatcher({ publicIP: "203.0.113.7", privateIPs: [] });
    await waitFor(() => expect(openSockets()).toHaveLength(1));
    const socket = backend.sockets[0];
    act(() => socket.send(JSON.stringify({ private_ip: "192.168.1.20", timestamp: 10 })));
    await waitFor(() => expect(view.result.current.version).toBe("v2"));
    act(() => socket.send("not json"));
    await waitFor(() => expect(view.result.current.error).toMatch(/^JSON parse error: /));
    expect(view.result.current.deviceEntry?.privateIP).toBe("192.168.1.20");
    act(() => socket.send(JSON.stringify({ private_ip: "192.168.1.21", version: 0 })));
    await waitFor(() => expect(view.result.current.version).toBe("v1"));
    expect(view.result.current.deviceEntry?.privateIP).toBe("192.168.1.21");
    expect(view.result.current.error).toMatch(/^JSON parse error: /);
  });
});
