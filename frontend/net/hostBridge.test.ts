import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HOST_BRIDGE_MISSING, invokeCommand, listenEvent, takeHostBridge, type HostEventRecord } from "./hostBridge";

// A bridge like the host's injected script: numbered callbacks and a deliver
// function that the host would run in the page.
function fakeBridge() {
  const callbacks = new Map<number, (record: HostEventRecord) => void>();
  let nextId = 1;
  const bridge = {
    invoke: vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>(),
    transformCallback: vi.fn((fn: (record: HostEventRecord) => void) => {
      const id = nextId++;
      callbacks.set(id, fn);
      return id;
    }),
    unregisterCallback: vi.fn((id: number) => {
      callbacks.delete(id);
    }),
    deliver: (id: number, record: HostEventRecord) => callbacks.get(id)?.(record),
    callbacks,
  };
  return bridge;
}

let bridge: ReturnType<typeof fakeBridge>;

beforeEach(() => {
  bridge = fakeBridge();
  window.__PLUMO_HOST__ = bridge;
  takeHostBridge();
});

afterEach(() => {
  delete window.__PLUMO_HOST__;
});

describe("commands", () => {
  it("passes name and arguments and answers the result", async () => {
    bridge.invoke.mockResolvedValue(true);
    await expect(invokeCommand("create_offer", { role: "primary" })).resolves.toBe(true);
    expect(bridge.invoke).toHaveBeenCalledWith("create_offer", { role: "primary" });
  });

  it("fails with the host's error text", async () => {
    bridge.invoke.mockRejectedValue("No peer connection for role: primary");
    await expect(invokeCommand("create_offer", { role: "primary" })).rejects.toBe(
      "No peer connection for role: primary",
    );
  });

  it("fails clearly outside the host", async () => {
    delete window.__PLUMO_HOST__;
    takeHostBridge();
    await expect(invokeCommand("create_offer")).rejects.toBe(HOST_BRIDGE_MISSING);
  });
});

describe("event subscriptions", () => {
  it("subscribes for all targets, delivers records and releases locally first", async () => {
    bridge.invoke.mockResolvedValue(41);
    const handler = vi.fn();
    const release = await listenEvent("native-webrtc:primary:track", handler);
    expect(bridge.invoke).toHaveBeenCalledWith("plugin:event|listen", {
      event: "native-webrtc:primary:track",
      target: { kind: "Any" },
      handler: 1,
    });

    bridge.deliver(1, { event: "native-webrtc:primary:track", payload: { kind: "video" } });
    expect(handler).toHaveBeenCalledWith({ event: "native-webrtc:primary:track", payload: { kind: "video" } });

    release();
    release();
    expect(bridge.callbacks.size).toBe(0);
    expect(bridge.invoke).toHaveBeenLastCalledWith("plugin:event|unlisten", {
      event: "native-webrtc:primary:track",
      eventId: 41,
    });
    expect(bridge.invoke).toHaveBeenCalledTimes(2);
  });

  it("drops the local callback when the host refuses the subscription", async () => {
    bridge.invoke.mockRejectedValue("refused");
    await expect(listenEvent("x", vi.fn())).rejects.toBe("refused");
    expect(bridge.callbacks.size).toBe(0);
  });

  it("logs, and does not throw, when the host cannot drop a subscription", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.invoke.mockResolvedValueOnce(7).mockRejectedValueOnce("gone");
    const release = await listenEvent("x", vi.fn());
    release();
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
  });
});

describe("the bridge taken at start", () => {
  it("keeps serving this bundle once the host's global is gone", async () => {
    bridge.invoke.mockResolvedValue(true);
    delete window.__PLUMO_HOST__;
    await expect(invokeCommand("native_webrtc_available")).resolves.toBe(true);
  });
});
