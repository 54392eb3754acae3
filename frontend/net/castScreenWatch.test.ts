// The watcher's lock and listen connection against a real HTTPS/WSS backend
// on loopback, on a fake clock: retry rules of the lock, announcements, and
// the reconnection schedule.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startCastScreenWatch, type StopCastScreenWatch } from "./castScreenWatch";
import { startTestBackend, useNodeWebSocket, waitForIo, type TestBackend } from "./testing/castScreenTestBackend";
import type { DeviceEntry } from "./deviceEntry";
import { NetworkIdentity } from "./networkIdentity";
import { WebSocket as NodeWebSocket } from "ws";

const target = vi.hoisted(() => ({ host: "" }));
vi.mock("./globalConfig", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./globalConfig")>()),
  getBackendHost: () => target.host,
}));

let backend: TestBackend;
let stop: StopCastScreenWatch | undefined;
let attemptTimes: number[];
let logLines: string[];

const reports = {
  lockAnswers: [] as boolean[],
  entries: [] as DeviceEntry[],
  errors: [] as string[],
  settled: 0,
};

function startWatch(): void {
  stop = startCastScreenWatch(
    { publicIP: "203.0.113.7", tabID: "tab1", screenIP: "abcDEF123456", privateIPs: [], splitScreen: false },
    {
      onLockAnswer: (inUse) => reports.lockAnswers.push(inUse),
      onDeviceEntry: (entry) => reports.entries.push(entry),
      onError: (message) => reports.errors.push(message),
      onSettled: () => reports.settled++,
    },
  );
}

/** Moves the fake clock to one millisecond short of `ms`, then to `ms`, expecting the next attempt exactly then. */
async function expectNextAttemptAfter(ms: number): Promise<void> {
  const before = attemptTimes.length;
  await vi.advanceTimersByTimeAsync(ms - 1);
  expect(attemptTimes.length).toBe(before);
  await vi.advanceTimersByTimeAsync(1);
  expect(attemptTimes.length).toBe(before + 1);
}

/** The page's sockets, one per connection attempt. */
const clientSockets: NodeWebSocket[] = [];

async function failNextAttempt(): Promise<void> {
  const errorsBefore = reports.errors.length;
  await waitForIo(() => reports.errors.length > errorsBefore, "the refused socket's error");
}

beforeEach(async () => {
  backend = await startTestBackend();
  target.host = backend.host;
  clientSockets.length = 0;
  useNodeWebSocket(clientSockets);
  attemptTimes = [];
  logLines = [];
  Object.assign(reports, { lockAnswers: [], entries: [], errors: [], settled: 0 });
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.spyOn(console, "log").mockImplementation((first: unknown) => {
    logLines.push(String(first));
    if (first === "createCastScreenListenConnection") attemptTimes.push(Date.now());
  });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(async () => {
  stop?.();
  stop = undefined;
  NetworkIdentity.setPublicIPv6("");
  vi.useRealTimers();
  vi.unstubAllGlobals();
  await backend.close();
});

describe("identity lock", () => {
  it("sends publicIP, publicIPv6 (empty), screenIP and tabID in that order as a POST", async () => {
    startWatch();
    await waitForIo(() => backend.requestsTo("/v2/castscreen/lock").length === 1, "the lock request");
    const lock = backend.requestsTo("/v2/castscreen/lock")[0];
    expect(lock.method).toBe("POST");
    expect([...lock.query]).toEqual([
      ["publicIP", "203.0.113.7"],
      ["publicIPv6", ""],
      ["screenIP", "abcDEF123456"],
      ["tabID", "tab1"],
    ]);
  });

  it("a 409 reports the screen in use elsewhere and makes no further request", async () => {
    backend.lockStatuses = [409];
    startWatch();
    await waitForIo(() => reports.lockAnswers.length === 1, "the lock answer");
    expect(reports.lockAnswers).toEqual([true]);
    await vi.advanceTimersByTimeAsync(60000);
    expect(backend.requests).toHaveLength(1);
    expect(reports.errors).toEqual([]);
  });

  it("a 500 sets the status error and asks again exactly 3000 ms later", async () => {
    backend.lockStatuses = [500, 200];
    startWatch();
    await waitForIo(() => reports.errors.length === 1, "the failed lock");
    expect(reports.errors).toEqual(["HTTP 500: Internal Server Error"]);
    await vi.advanceTimersByTimeAsync(2999);
    expect(backend.requestsTo("/v2/castscreen/lock")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(logLines).toContain("could not acquire lock,retrying connection in 3 seconds");
    await waitForIo(() => reports.lockAnswers.length === 1, "the second lock answer");
    expect(reports.lockAnswers).toEqual([false]);
    expect(reports.errors).toEqual(["HTTP 500: Internal Server Error"]);
  });

  it("a request that cannot be sent sets the failure's message and is retried", async () => {
    const port = backend.host.split(":")[1];
    await backend.close();
    backend = await startTestBackend();
    target.host = `127.0.0.1:${port}`;
    startWatch();
    await waitForIo(() => reports.errors.length === 1, "the failed lock");
    expect(reports.errors[0]).toBe("fetch failed");
    target.host = backend.host;
    await vi.advanceTimersByTimeAsync(3000);
    await waitForIo(() => reports.lockAnswers.length === 1, "the retried lock answer");
  });

  it("a lock answer that arrives after the run was stopped opens nothing and schedules nothing", async () => {
    backend.lockStatuses = [500];
    startWatch();
    stop!();
    await waitForIo(() => backend.requests.length === 1, "the lock request");
    await vi.advanceTimersByTimeAsync(100);
    await vi.advanceTimersByTimeAsync(10000);
    expect(backend.requests).toHaveLength(1);
    expect(reports.errors).toEqual([]);

    backend.lockStatuses = [200];
    startWatch();
    stop!();
    await waitForIo(() => backend.requests.length === 2, "the second lock request");
    await vi.advanceTimersByTimeAsync(10000);
    expect(attemptTimes).toEqual([]);
    expect(backend.sockets).toEqual([]);
  });
});

describe("announcements", () => {
  it("each frame becomes the device entry; an unparseable frame sets the error and is dropped", async () => {
    startWatch();
    await waitForIo(() => backend.sockets.length === 1, "the listen socket");
    const socket = backend.sockets[0];
    socket.send(JSON.stringify({ private_ip: "192.168.1.20", room_code: "R1", timestamp: 5 }));
    await waitForIo(() => reports.entries.length === 1, "the first announcement");
    socket.send("{not json");
    socket.send("null");
    await waitForIo(() => reports.errors.length === 2, "the parse errors");
    expect(reports.errors[0]).toMatch(/^JSON parse error: ./);
    expect(reports.errors[1]).toBe("JSON parse error: announcement is not a JSON object");
    expect(reports.entries).toHaveLength(1);
    expect(reports.entries[0]).toMatchObject({ privateIP: "192.168.1.20", room_id: "R1", timestamp: 5 });
  });

  it("builds each attempt's address afresh, on the backend host and public IPv6 current at that moment", async () => {
    backend.refuseSockets = true;
    const second = await startTestBackend();
    try {
      startWatch();
      await waitForIo(() => reports.lockAnswers.length === 1, "the lock answer");
      await vi.advanceTimersByTimeAsync(0);
      await failNextAttempt();
      target.host = second.host;
      NetworkIdentity.setPublicIPv6("2001:db8::1");
      await expectNextAttemptAfter(3000);
      await waitForIo(() => second.sockets.length === 1, "the socket on the new host");
      expect(second.requestsTo("/v2/castscreen/listen")[0].query.get("publicIPv6")).toBe("2001:db8::1");
    } finally {
      await second.close();
    }
  });
});

describe("reconnection", () => {
  it("five failed attempts in a row wait 0, 3000, 3900, 5070 and 6591 ms", async () => {
    backend.refuseSockets = true;
    startWatch();
    await waitForIo(() => reports.lockAnswers.length === 1, "the lock answer");
    await vi.advanceTimersByTimeAsync(0);
    expect(attemptTimes).toHaveLength(1);
    for (const wait of [3000, 3900, 5070, 6591]) {
      await failNextAttempt();
      await expectNextAttemptAfter(wait);
    }
    expect(reports.errors.every((text) => text === "WebSocket connection error")).toBe(true);
  });

  it("from the sixth wait on, every wait is the largest delay of 10000 ms", async () => {
    backend.refuseSockets = true;
    startWatch();
    await waitForIo(() => reports.lockAnswers.length === 1, "the lock answer");
    await vi.advanceTimersByTimeAsync(0);
    for (const wait of [3000, 3900, 5070, 6591, 8568.3]) {
      await failNextAttempt();
      await vi.advanceTimersByTimeAsync(wait);
    }
    for (let attempt = 0; attempt < 2; attempt += 1) {
      await failNextAttempt();
      await expectNextAttemptAfter(10000);
    }
  });

  it("an attempt not open within 4000 ms is abandoned as a socket error, and the next one follows", async () => {
    backend.stallSockets = true;
    startWatch();
    await waitForIo(() => reports.lockAnswers.length === 1, "the lock answer");
    await vi.advanceTimersByTimeAsync(0);
    await waitForIo(() => backend.requestsTo("/v2/castscreen/listen").length === 1, "the unanswered upgrade");
    await vi.advanceTimersByTimeAsync(3999);
    expect(reports.errors).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(reports.errors).toEqual(["WebSocket connection error"]);
    await expectNextAttemptAfter(3000);
  });

  it.each([
    { openFor: 5000, nextWait: 3000, rule: "a connection open for 5 s sets the count back" },
    { openFor: 4999, nextWait: 8568, rule: "a shorter one keeps counting" },
  ])("$rule", { timeout: 20000 }, async ({ openFor, nextWait }) => {
    backend.refuseSockets = true;
    startWatch();
    await waitForIo(() => reports.lockAnswers.length === 1, "the lock answer");
    await vi.advanceTimersByTimeAsync(0);
    for (const wait of [3000, 3900, 5070]) {
      await failNextAttempt();
      await expectNextAttemptAfter(wait);
    }
    await failNextAttempt();
    const settledBeforeOpen = reports.settled;
    backend.refuseSockets = false;
    await expectNextAttemptAfter(6591);
    await waitForIo(() => reports.settled > settledBeforeOpen, "the open event");
    const settledAtOpen = reports.settled;
    await vi.advanceTimersByTimeAsync(openFor);
    backend.sockets[0].close();
    await waitForIo(() => reports.settled > settledAtOpen, "the close event");
    await expectNextAttemptAfter(nextWait);
  });

  it.each([
    { moment: "while its socket is open", stopWhen: () => reports.settled === 1 },
    { moment: "while its socket is still connecting", stopWhen: () => clientSockets.length === 1 },
  ])("a run stopped $moment hears nothing more from it", async ({ stopWhen }) => {
    startWatch();
    await waitForIo(stopWhen, "the moment to stop");
    const before = structuredClone(reports);
    stop!();
    await waitForIo(() => clientSockets[0].readyState === NodeWebSocket.CLOSED, "the socket's close");
    await vi.advanceTimersByTimeAsync(10000);
    expect(reports).toEqual(before);
  });

  it("stopping during a reconnection wait ends all attempts", async () => {
    backend.refuseSockets = true;
    startWatch();
    await waitForIo(() => reports.lockAnswers.length === 1, "the lock answer");
    await vi.advanceTimersByTimeAsync(0);
    await failNextAttempt();
    stop!();
    await vi.advanceTimersByTimeAsync(60000);
    await new Promise((resolve) => setImmediate(resolve));
    expect(attemptTimes).toHaveLength(1);
    expect(backend.requestsTo("/v2/castscreen/listen")).toHaveLength(1);
  });
});
