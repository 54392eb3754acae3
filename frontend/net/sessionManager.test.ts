import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EventEmitterBase } from "./eventEmitter";
import type { TransportConfig, TransportEvents } from "./nativeSessionTransport";
import { NetworkIdentity } from "./networkIdentity";
import { getPrimarySession, getSecondarySession, SessionManager } from "./sessionManager";

const made = vi.hoisted(() => ({ transports: [] as unknown[], failure: null as Error | null }));

/** Stands in for the native transport: records what the manager hands it. */
class FakeTransport extends EventEmitterBase<TransportEvents> {
  viewports: unknown[] = [];
  decoderUsages: number[] = [];
  constructor(readonly config: TransportConfig) {
    super();
  }
  setScreenViewport(viewport: unknown) {
    this.viewports.push(viewport);
  }
  setDecoderUsage(usage: number) {
    this.decoderUsages.push(usage);
  }
}

vi.mock("./createTransport", () => ({
  createTransport: (config: TransportConfig) => {
    if (made.failure) throw made.failure;
    const transport = new FakeTransport(config);
    made.transports.push(transport);
    return transport;
  },
}));

afterEach(() => {
  vi.unstubAllGlobals();
});

const latestTransport = () => made.transports.at(-1) as FakeTransport;

/** jsdom has no MediaStream; the web view does. */
class FakeMediaStream {}

beforeEach(async () => {
  vi.stubGlobal("MediaStream", FakeMediaStream);
  made.transports = [];
  made.failure = null;
  await SessionManager.getInstance().stop();
  await SessionManager.getInstance2().stop();
});

describe("singletons", () => {
  it("getInstance gives one primary manager and restores its role", () => {
    const first = SessionManager.getInstance();
    first.role = "secondary";
    expect(SessionManager.getInstance()).toBe(first);
    expect(first.role).toBe("primary");
    expect(SessionManager.getInstance2()).not.toBe(first);
    expect(SessionManager.getInstance2().role).toBe("secondary");
  });

  it("the entry points set the phone of their role only", () => {
    NetworkIdentity.setPrimaryPrivateIP("192.168.1.20");
    const secondary = getSecondarySession("192.168.1.30", 3001, "tok", "room");
    expect(NetworkIdentity.getPrimaryPrivateIP()).toBe("192.168.1.20");
    expect(NetworkIdentity.getSecondaryPrivateIP()).toBe("192.168.1.30");
    expect(secondary).toMatchObject({ phoneIP: "192.168.1.30", phonePort: 3001, token: "tok", roomId: "room" });

    const primary = getPrimarySession("192.168.1.21", 3001, "tok2", "room2");
    expect(NetworkIdentity.getPrimaryPrivateIP()).toBe("192.168.1.21");
    expect(NetworkIdentity.getSecondaryPrivateIP()).toBe("192.168.1.30");
    expect(primary).toBe(SessionManager.getInstance());
  });
});

describe("start and stop", () => {
  it("makes a transport from the stored values and resolves once, on the first media_ready", async () => {
    const manager = getPrimarySession("192.168.1.20", 3001, "tok", "room 7");
    const streamBefore = manager.mediaStream;
    let resolved = 0;
    const started = manager.start().then(() => (resolved += 1));
    const transport = latestTransport();
    expect(transport.config).toEqual({ phoneIP: "192.168.1.20", role: "primary", token: "tok", roomId: "room 7" });
    expect(manager.transport).toBe(transport);

    await Promise.resolve();
    expect(resolved).toBe(0);
    transport.emit("media_ready");
    transport.emit("media_ready");
    await started;
    await Promise.resolve();
    expect(resolved).toBe(1);
    expect(manager.mediaStream).toBeInstanceOf(FakeMediaStream);
    expect(manager.mediaStream).not.toBe(streamBefore);
  });

  it("hands out no media stream where the web view offers none", () => {
    vi.stubGlobal("MediaStream", undefined);
    const manager = SessionManager.getInstance();
    void manager.start();
    expect(manager.mediaStream).toBeNull();
  });

  it("rejects when the transport cannot be made", async () => {
    made.failure = new Error("no WebSocket");
    await expect(SessionManager.getInstance().start()).rejects.toThrow("no WebSocket");
  });

  it("stop destroys the transport; without one it does nothing", async () => {
    const manager = SessionManager.getInstance();
    await expect(manager.stop()).resolves.toBeUndefined();
    void manager.start();
    const transport = latestTransport();
    await manager.stop();
    expect(transport.isDestroyed()).toBe(true);
    expect(manager.transport).toBeNull();
  });

  it("each start brings a new transport, ending one still running", async () => {
    const manager = SessionManager.getInstance();
    void manager.start();
    await manager.stop();
    void manager.start();
    void manager.start();
    const [first, second, third] = made.transports as FakeTransport[];
    expect(made.transports).toHaveLength(3);
    expect([first.isDestroyed(), second.isDestroyed(), third.isDestroyed()]).toEqual([true, true, false]);
    expect(manager.transport).toBe(third);
  });
});

describe("forwarding", () => {
  it("forwards connected, disconnected, phoneState and unavailable, and nothing else", () => {
    const manager = SessionManager.getInstance();
    const seen: [string, unknown][] = [];
    for (const name of ["connected", "disconnected", "phoneState", "unavailable"] as const) {
      manager.on(name, (payload) => seen.push([name, payload]));
    }
    void manager.start();
    const transport = latestTransport();
    const state = { orientation: "landscapeLeft" };
    transport.emit("connected");
    transport.emit("phoneState", state as never);
    transport.emit("media_ready");
    transport.emit("disconnected");
    transport.emit("unavailable");
    expect(seen).toEqual([
      ["connected", undefined],
      ["phoneState", state],
      ["disconnected", undefined],
      ["unavailable", undefined],
    ]);
  });

  it.each([
    ["stopped", (manager: SessionManager) => manager.stop()],
    ["replaced by a new start", async (manager: SessionManager) => void manager.start()],
  ])("forwards nothing more from a transport once it is %s", async (_name, end) => {
    const manager = SessionManager.getInstance();
    const heard = vi.fn();
    for (const name of ["connected", "disconnected", "phoneState"] as const) manager.on(name, heard);
    void manager.start();
    const transport = latestTransport();
    await end(manager);
    transport.emit("connected");
    transport.emit("phoneState", {} as never);
    transport.emit("disconnected");
    expect(heard).not.toHaveBeenCalled();
  });
});

describe("viewport and decoder usage", () => {
  it("hands reports to the running transport and carries them over to the next", async () => {
    const manager = SessionManager.getInstance2();
    void manager.start();
    const first = latestTransport();
    manager.setConnectionState({ viewport: { width: 1920, height: 2160 }, decoderUsage: 0 });
    manager.setConnectionState({ viewport: null, decoderUsage: "high" });
    manager.setConnectionState({ decoderUsage: 0.3 });
    expect(first.viewports).toEqual([{ width: 1920, height: 2160 }]);
    expect(first.decoderUsages).toEqual([0, 0.3]);

    await manager.stop();
    manager.setConnectionState({ decoderUsage: undefined });
    void manager.start();
    const second = latestTransport();
    expect(second.viewports).toEqual([{ width: 1920, height: 2160 }]);
    expect(second.decoderUsages).toEqual([0.3]);
  });
});
