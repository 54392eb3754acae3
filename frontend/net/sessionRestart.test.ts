// A session manager restarted while its old socket is still closing: the real
// manager and transport over a fake socket and host.
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { fakeHost } from "./testing/fakeHostBridge";
import { FakeWebSocket } from "./testing/fakeWebSocket";
import { SessionManager } from "./sessionManager";

vi.mock("./hostBridge", () => import("./testing/fakeHostBridge"));
vi.mock("./globalConfig", () => ({ getBackendHost: () => "cast.example.test" }));

beforeEach(() => {
  vi.useFakeTimers();
  fakeHost.reset();
  FakeWebSocket.instances = [];
  vi.stubGlobal("WebSocket", FakeWebSocket);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterEach(async () => {
  await SessionManager.getInstance().stop();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it("the listeners hear the running session only, not the late close of a stopped one", async () => {
  const manager = SessionManager.getInstance();
  const heard: string[] = [];
  for (const name of ["connected", "disconnected", "phoneState"] as const) manager.on(name, () => heard.push(name));

  void manager.start();
  const first = FakeWebSocket.latest();
  first.serverOpen();
  await manager.stop();
  void manager.start();
  const second = FakeWebSocket.latest();
  second.serverOpen();

  first.serverSend({ id: "connection_state", data: '{"orientation":"landscapeLeft"}' });
  first.serverClose();
  expect(heard).toEqual([]);

  second.serverSend({ id: "connection_state", data: '{"orientation":"landscapeLeft"}' });
  second.serverClose();
  expect(heard).toEqual(["phoneState", "disconnected"]);
});
