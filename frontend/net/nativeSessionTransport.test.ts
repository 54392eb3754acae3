import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost } from "./testing/fakeHostBridge";
import { FakeWebSocket } from "./testing/fakeWebSocket";
import { NativeSessionTransport } from "./nativeSessionTransport";
import { NetworkIdentity } from "./networkIdentity";
import { encodeScreenDetails, SCREEN_ID_KEY } from "./screenIdentity";
import { sessionEnds } from "./sessionEnds";

vi.mock("./hostBridge", () => import("./testing/fakeHostBridge"));
vi.mock("./globalConfig", () => ({ getBackendHost: () => "cast.example.test" }));
vi.mock("./settings", () => ({ settings: { stunUrl: "stun:stun.example.test:3478" } }));
const TAG = "[NativeSessionTransport:primary]";
const TWILIO_LIST = [{ urls: "turn:turn.example.test:3478", username: "u", credential: "c" }];
const event = (kind: string) => `native-webrtc:primary:${kind}`;

let fetchMock: ReturnType<typeof vi.fn>;
let logs: string[];
let errors: unknown[][];
const sessionEnded = vi.fn<(role: string) => void>();
let stopListening: () => void;

beforeAll(() => localStorage.setItem(SCREEN_ID_KEY, "AbC123xyZ789"));

beforeEach(() => {
  NetworkIdentity.setPublicIPv4("203.0.113.9");
  NetworkIdentity.setPublicIPv6("2001:db8::9");
  NetworkIdentity.setPrimaryPrivateIP("192.168.1.20");
  NetworkIdentity.setSecondaryPrivateIP("192.168.1.30");
  vi.useFakeTimers();
  vi.setSystemTime(1_700_000_000_000);
  fakeHost.reset();
  FakeWebSocket.instances = [];
  vi.stubGlobal("WebSocket", FakeWebSocket);
  fetchMock = vi.fn(async () => new Response(JSON.stringify({ ice_servers: TWILIO_LIST })));
  vi.stubGlobal("fetch", fetchMock);
  logs = [];
  errors = [];
  vi.spyOn(console, "log").mockImplementation((...args) => void logs.push(args.map(String).join(" ")));
  vi.spyOn(console, "error").mockImplementation((...args) => void errors.push(args));
  sessionEnded.mockClear();
  stopListening = sessionEnds.on("ended", sessionEnded);
});

afterEach(() => {
  stopListening();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** Lets pending promise chains (host commands, fetch) run to their end. */
async function settle(): Promise<void> {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}

async function openTransport(role = "primary", token = "tok") {
  const transport = new NativeSessionTransport({ phoneIP: "192.168.1.20", role, token, roomId: "room 7" });
  const events: string[] = [];
  for (const name of ["connected", "disconnected", "media_ready", "phoneState", "unavailable"] as const) {
    transport.on(name, () => events.push(name));
  }
  await settle();
  const socket = FakeWebSocket.latest();
  return { transport, socket, events };
}

const errorTexts = () => errors.map((args) => String(args[0]));

describe("session socket", () => {
  it("opens the session address built from the screen's identity", async () => {
    const { socket } = await openTransport();
    const url = new URL(socket.url);
    expect(`${url.origin}${url.pathname}`).toBe("wss://cast.example.test/v2/castscreen");
    expect(Object.fromEntries(url.searchParams)).toEqual({
      sessionId: "screen",
      deviceID: navigator.userAgent,
      publicIP: "203.0.113.9",
      publicIPv6: "2001:db8::9",
      privateIP: "192.168.1.20",
      details: encodeScreenDetails(),
      screenIP: "AbC123xyZ789",
      token: "tok",
      room_id: "room 7",
      role: "primary",
    });
  });

  it("reports the connection state every second from the moment the socket opens", async () => {
    const { transport, socket } = await openTransport();
    transport.setScreenViewport({ width: 1920, height: 1080 });
    transport.setDecoderUsage(0.5);
    vi.advanceTimersByTime(3000);
    expect(socket.sent).toEqual([]);

    socket.serverOpen();
    vi.advanceTimersByTime(2000);
    expect(socket.packets()).toEqual([
      {
        id: "connection_state",
        data: '{"role":"primary","screenViewport":{"width":1920,"height":1080},"supportedCompanions":["none","splitscreen"],"decoderUsage":0.5}',
        private_ip: "192.168.1.20",
        public_ip: "203.0.113.9",
        payload_time: 1_700_000_004_000,
        screen_ip: "AbC123xyZ789",
      },
      expect.objectContaining({ id: "connection_state", payload_time: 1_700_000_005_000 }),
    ]);
  });

  it("sends the secondary phone's IP in the packets of a secondary session", async () => {
    const { socket } = await openTransport("secondary");
    socket.serverOpen();
    vi.advanceTimersByTime(1000);
    expect(socket.packets()[0]).toMatchObject({ private_ip: "192.168.1.30" });
  });

  it("after the backend closes the socket, announces the end once per tick until cleanup", async () => {
    const { transport, socket, events } = await openTransport();
    socket.serverOpen();
    socket.serverClose();
    await settle();
    expect(events).toEqual(["disconnected"]);
    expect(fakeHost.commands).toEqual([["destroy_peer_connection", { role: "primary" }]]);
    expect(sessionEnded).not.toHaveBeenCalled();

    vi.advanceTimersByTime(1000);
    expect(sessionEnded).toHaveBeenCalledTimes(1);
    expect(sessionEnded).toHaveBeenLastCalledWith("primary");
    vi.advanceTimersByTime(2000);
    expect(sessionEnded).toHaveBeenCalledTimes(3);

    transport.destroy();
    vi.advanceTimersByTime(5000);
    expect(sessionEnded).toHaveBeenCalledTimes(3);
    expect(socket.sent).toEqual([]);
  });

  it("on a socket error, logs, stops reporting and announces the end", async () => {
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.fail();
    expect(errorTexts()).toEqual([`${TAG} WebSocket error`]);
    expect(sessionEnded).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(5000);
    expect(socket.sent).toEqual([]);
    expect(sessionEnded).toHaveBeenCalledTimes(1);
  });

  it("announces the end when the socket cannot be created", async () => {
    vi.stubGlobal(
      "WebSocket",
      class {
        constructor() {
          throw new SyntaxError("bad address");
        }
      },
    );
    const transport = new NativeSessionTransport({ phoneIP: "", role: "primary", token: "", roomId: "" });
    expect(errorTexts()).toEqual([`${TAG} Failed to create WebSocket`]);
    expect(sessionEnded).toHaveBeenCalledWith("primary");
    transport.destroy();
  });
});

describe("without the host", () => {
  it("says once that the session cannot run, with one log line", async () => {
    fakeHost.listenFailure = "the Plumo host bridge is not available in this page";
    const { socket, events } = await openTransport();
    socket.serverOpen();
    await settle();
    expect(events).toEqual(["unavailable"]);
    expect(errors).toEqual([
      [
        `${TAG} Could not subscribe to ${event("local-description")}`,
        "the Plumo host bridge is not available in this page",
      ],
    ]);
  });

  it("says nothing once the session is over", async () => {
    fakeHost.listenFailure = "the Plumo host bridge is not available in this page";
    const transport = new NativeSessionTransport({ phoneIP: "192.168.1.20", role: "primary", token: "", roomId: "" });
    const unavailable = vi.fn();
    transport.on("unavailable", unavailable);
    transport.destroy();
    await settle();
    expect(unavailable).not.toHaveBeenCalled();
    expect(errors).toEqual([]);
  });
});

describe("backend messages", () => {
  it.each([
    ["no-route", { id: "no-route" }, 1, []],
    ["core already started", { id: "error", data: "core already started" }, 0, []],
    ["another server error", { id: "error", data: "room full" }, 0, [[`${TAG} Server error:`, "room full"]]],
    ["heartbeat", { id: "heartbeat" }, 0, []],
    ["an unknown id", { id: "transcription", data: "hello" }, 0, []],
    ["a prototype name as id", { id: "toString" }, 0, []],
  ])("%s", async (_name, message, endCalls, expectedErrors) => {
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend(message);
    await settle();
    expect(sessionEnded).toHaveBeenCalledTimes(endCalls);
    expect(errors).toEqual(expectedErrors);
    expect(fakeHost.commands).toEqual([]);
  });

  it.each(["{not json", "null", '{"data":"x"}'])("drops the frame %j with a log line", async (frame) => {
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend(frame);
    expect(errorTexts()).toEqual([`${TAG} Failed to parse WS message:`]);
  });
});

describe("negotiation", () => {
  it("runs the whole offer/answer exchange with the host commands in order", async () => {
    const { socket, events } = await openTransport();
    socket.serverOpen();

    socket.serverSend({ id: "webrtc_ready" });
    await settle();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fakeHost.commands).toEqual([
      ["create_peer_connection", { role: "primary", iceServersJson: JSON.stringify(TWILIO_LIST) }],
      ["create_offer", { role: "primary" }],
    ]);

    const offer = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=ü\r\n";
    const offerBase64 = "dj0wDQpvPS0gMSAyIElOIElQNCAxMjcuMC4wLjENCnM9w7wNCg==";
    fakeHost.deliver(event("local-description"), { sdp: offer, sdp_type: "offer" });
    fakeHost.deliver(event("ice-candidate"), {
      candidate: "candidate:1 1 udp 1 10.0.0.1 5000 typ host",
      sdp_mid: "0",
      sdp_mline_index: 0,
    });
    expect(socket.packets().map(({ id, data }) => [id, data])).toEqual([
      ["initwebrtc", offerBase64],
      ["icecandidate", '{"candidate":"candidate:1 1 udp 1 10.0.0.1 5000 typ host","sdpMid":"0","sdpMLineIndex":0}'],
    ]);

    const answer = { sdp: "v=0\r\nanswer\r\n", type: "answer" };
    socket.serverSend({ id: "sdp", data: "eyJzZHAiOiJ2PTBcclxuYW5zd2VyXHJcbiIsInR5cGUiOiJhbnN3ZXIifQ==" });
    await settle();
    socket.serverSend({
      id: "icecandidate",
      data: JSON.stringify({ candidate: "candidate:2", sdpMid: "1", sdpMLineIndex: 1 }),
    });
    await settle();
    fakeHost.deliver(event("track"), { kind: "audio" });
    fakeHost.deliver(event("track"), { kind: "video" });
    await settle();
    fakeHost.deliver(event("connection-state"), { state: "checking" });
    fakeHost.deliver(event("connection-state"), { state: "connected" });

    expect(fakeHost.commands.slice(2)).toEqual([
      ["set_remote_description", { role: "primary", sdp: answer.sdp, sdpType: "answer" }],
      ["add_ice_candidate", { role: "primary", candidate: "candidate:2", sdpMid: "1", sdpMlineIndex: 1 }],
      ["attach_video_layer", { role: "primary" }],
    ]);
    expect(events).toEqual(["media_ready", "media_ready", "connected"]);
    expect(logs).toEqual([
      `${TAG} webrtc_ready → creating native peer connection`,
      `${TAG} Local SDP created`,
      `${TAG} Remote SDP set`,
      `${TAG} Track received: audio`,
      `${TAG} Track received: video`,
      `${TAG} Calling attach_video_layer...`,
      `${TAG} attach_video_layer succeeded`,
      `${TAG} Connection state: checking`,
      `${TAG} Connection state: connected`,
    ]);
    expect(errors).toEqual([]);
  });

  it("uses the default STUN entry when the token is blank, without asking the backend", async () => {
    const { socket } = await openTransport("primary", "   ");
    socket.serverOpen();
    socket.serverSend({ id: "webrtc_ready" });
    await settle();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(fakeHost.commands[0]).toEqual([
      "create_peer_connection",
      { role: "primary", iceServersJson: '[{"urls":"stun:stun.example.test:3478"}]' },
    ]);
  });

  it.each([
    // [failing command, expected error line, commands made]
    ["create_peer_connection", "onWebRTCReady failed", ["create_peer_connection"]],
    ["create_offer", "onWebRTCReady failed", ["create_peer_connection", "create_offer"]],
  ])("stops the offer when %s fails", async (command, line, made) => {
    fakeHost.failures.set(command, "No peer connection for role 'primary'");
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id: "webrtc_ready" });
    await settle();
    expect(fakeHost.commandNames()).toEqual(made);
    expect(errors).toEqual([[`${TAG} ${line}`, "No peer connection for role 'primary'"]]);
  });

  it("does not report media when the remote description fails", async () => {
    fakeHost.failures.set("set_remote_description", "No peer connection for role 'primary'");
    const { socket, events } = await openTransport();
    socket.serverOpen();
    socket.serverSend({
      id: "sdp",
      data: "eyJzZHAiOiJ2PTAiLCJ0eXBlIjoiYW5zd2VyIn0=" /* {"sdp":"v=0","type":"answer"} */,
    });
    await settle();
    expect(events).toEqual([]);
    expect(errorTexts()).toEqual([`${TAG} setRemoteDescription failed`]);
  });

  const ANSWER_DROPPED = `${TAG} Dropped an undecodable answer:`;
  const CANDIDATE_DROPPED = `${TAG} Dropped an undecodable candidate:`;
  const base64 = (text: string) => btoa(text);
  it.each([
    ["icecandidate", "not json", CANDIDATE_DROPPED],
    ["icecandidate", "null", CANDIDATE_DROPPED],
    ["icecandidate", "{}", CANDIDATE_DROPPED],
    ["icecandidate", '{"candidate":5,"sdpMLineIndex":0}', CANDIDATE_DROPPED],
    ["icecandidate", '{"candidate":"candidate:3"}', CANDIDATE_DROPPED],
    ["icecandidate", '{"candidate":"candidate:3","sdpMLineIndex":"0"}', CANDIDATE_DROPPED],
    ["icecandidate", '{"candidate":"candidate:3","sdpMLineIndex":0,"sdpMid":7}', CANDIDATE_DROPPED],
    ["sdp", "%%%not base64", ANSWER_DROPPED],
    ["sdp", base64("not json"), ANSWER_DROPPED],
    ["sdp", base64("null"), ANSWER_DROPPED],
    ["sdp", base64("{}"), ANSWER_DROPPED],
    ["sdp", base64('{"type":"answer"}'), ANSWER_DROPPED],
    ["sdp", base64('{"sdp":"v=0"}'), ANSWER_DROPPED],
  ])("drops the undecodable %s payload %j with its own line, before the host", async (id, data, line) => {
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id, data });
    await settle();
    expect(fakeHost.commands).toEqual([]);
    expect(errorTexts()).toEqual([line]);
  });

  it.each([
    ["missing", {}],
    ["empty", { sdpMid: "" }],
    ["null", { sdpMid: null }],
  ])("passes a %s sdpMid as the empty text", async (_name, mid) => {
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend({
      id: "icecandidate",
      data: JSON.stringify({ candidate: "candidate:3", sdpMLineIndex: 0, ...mid }),
    });
    await settle();
    expect(fakeHost.commands).toEqual([
      ["add_ice_candidate", { role: "primary", candidate: "candidate:3", sdpMid: "", sdpMlineIndex: 0 }],
    ]);
  });

  it("logs a failed candidate and a failed layer attach", async () => {
    fakeHost.failures.set("add_ice_candidate", "bad candidate");
    fakeHost.failures.set("attach_video_layer", "current webview is not a WebviewWindow");
    const { socket, events } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id: "icecandidate", data: '{"candidate":"c","sdpMid":"0","sdpMLineIndex":0}' });
    fakeHost.deliver(event("track"), { kind: "video" });
    await settle();
    expect(errors).toEqual([
      [`${TAG} addIceCandidate failed`, "bad candidate"],
      [`${TAG} attach_video_layer failed`, "current webview is not a WebviewWindow"],
    ]);
    expect(events).toEqual(["media_ready"]);
  });
});

describe("connected check", () => {
  it("emits connected for connected and for completed, once the socket is open", async () => {
    const { socket, events } = await openTransport();
    fakeHost.deliver(event("connection-state"), { state: "connected" });
    expect(events).toEqual([]);
    socket.serverOpen();
    expect(events).toEqual(["connected"]);
    fakeHost.deliver(event("connection-state"), { state: "completed" });
    expect(events).toEqual(["connected", "connected"]);
  });

  it("a native disconnected state disconnects without closing the socket, and may connect again", async () => {
    const state = "disconnected";
    const { socket, events } = await openTransport();
    socket.serverOpen();
    fakeHost.deliver(event("connection-state"), { state: "connected" });
    fakeHost.deliver(event("connection-state"), { state });
    fakeHost.deliver(event("connection-state"), { state: "closed" });
    expect(events).toEqual(["connected", "disconnected"]);
    expect(socket.closeCalls).toBe(0);
    vi.advanceTimersByTime(1000);
    expect(socket.packets().map((p) => p.id)).toEqual(["connection_state"]);
    fakeHost.deliver(event("connection-state"), { state: "connected" });
    expect(events).toEqual(["connected", "disconnected", "connected"]);
    expect(sessionEnded).not.toHaveBeenCalled();
  });

  it("a native failed state disconnects and announces that the session ended", async () => {
    const { socket, events } = await openTransport();
    socket.serverOpen();
    fakeHost.deliver(event("connection-state"), { state: "connected" });
    fakeHost.deliver(event("connection-state"), { state: "failed" });
    expect(events).toEqual(["connected", "disconnected"]);
    expect(sessionEnded).toHaveBeenCalledTimes(1);
    expect(sessionEnded).toHaveBeenLastCalledWith("primary");
  });
});

describe("phone state", () => {
  it.each([
    // [reported state, set_video_rotation degrees or null, phoneState emitted]
    [{ resolutionW: 1080 }, null, true],
    [{ orientation: "landscapeLeft" }, -90, true],
    [{ orientation: "landscapeLeft", screenCapture: true }, 90, true],
    [{ orientation: "portraitUpsideDown" }, -180, true],
    [{ orientation: "landscapeRight" }, 90, true],
    [{ deviceOS: "Android" }, null, false],
    [{}, null, false],
  ])("%j turns the picture by %s", async (reported, degrees, emitted) => {
    const { transport, socket, events } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id: "game_mode", data: JSON.stringify(reported) });
    await settle();
    expect(fakeHost.commands).toEqual(degrees === null ? [] : [["set_video_rotation", { role: "primary", degrees }]]);
    expect(events).toEqual(emitted ? ["phoneState"] : []);
    expect(transport.getPhoneState()).toMatchObject(reported);
  });

  it("hands the new record to listeners and turns only on a change", async () => {
    const { transport, socket } = await openTransport();
    const states: unknown[] = [];
    transport.on("phoneState", (state) => states.push(state));
    socket.serverOpen();
    fakeHost.failures.set("set_video_rotation", "No peer connection for role 'primary'");
    const landscape = JSON.stringify({ orientation: "landscapeLeft", layoutType: "splitscreen" });
    socket.serverSend({ id: "connection_state", data: landscape });
    socket.serverSend({ id: "connection_state", data: landscape });
    socket.serverSend({ id: "connection_state", data: "not json" });
    await settle();
    expect(fakeHost.commandNames()).toEqual(["set_video_rotation"]);
    expect(states).toEqual([transport.getPhoneState()]);
    expect(transport.getPhoneState()).toMatchObject({ orientation: "landscapeLeft", layoutType: "splitscreen" });
    expect(errorTexts()).toEqual([`${TAG} Phone state is not a JSON object:`]);
  });
});

describe("rotation reported before the receiver exists", () => {
  const upsideDown = JSON.stringify({ orientation: "portraitUpsideDown" });

  it.each([
    ["answers at once", false],
    ["answers late", true],
  ])("is applied once the peer connection is made, when the ICE service %s", async (_name, slowIce) => {
    let answerIceRequest: () => void = () => {};
    if (slowIce) {
      fetchMock.mockImplementation(
        () =>
          new Promise<Response>(
            (resolve) => (answerIceRequest = () => resolve(new Response(JSON.stringify({ ice_servers: TWILIO_LIST })))),
          ),
      );
    }
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id: "webrtc_ready" });
    socket.serverSend({ id: "connection_state", data: upsideDown });
    await settle();
    answerIceRequest();
    await settle();
    expect(fakeHost.commands.map(([name, args]) => [name, args.degrees])).toEqual([
      ["set_video_rotation", -180],
      ["create_peer_connection", undefined],
      ["set_video_rotation", -180],
      ["create_offer", undefined],
    ]);
    expect(errors).toEqual([]);
  });

  it("applies only the last of several turns made while waiting", async () => {
    let answerIceRequest: () => void = () => {};
    fetchMock.mockImplementation(
      () => new Promise<Response>((resolve) => (answerIceRequest = () => resolve(new Response("{}", { status: 503 })))),
    );
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id: "webrtc_ready" });
    socket.serverSend({ id: "connection_state", data: upsideDown });
    socket.serverSend({ id: "connection_state", data: JSON.stringify({ orientation: "landscapeRight" }) });
    await settle();
    answerIceRequest();
    await settle();
    const afterReceiver = fakeHost.commands.slice(fakeHost.commandNames().indexOf("create_peer_connection") + 1);
    expect(afterReceiver).toEqual([
      ["set_video_rotation", { role: "primary", degrees: 90 }],
      ["create_offer", { role: "primary" }],
    ]);
  });

  it("is applied again to the receiver of a repeated webrtc_ready", async () => {
    const { socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id: "webrtc_ready" });
    await settle();
    socket.serverSend({ id: "connection_state", data: upsideDown });
    await settle();
    socket.serverSend({ id: "webrtc_ready" });
    await settle();
    expect(fakeHost.commandNames()).toEqual([
      "create_peer_connection",
      "create_offer",
      "set_video_rotation",
      "create_peer_connection",
      "set_video_rotation",
      "create_offer",
    ]);
    expect(fakeHost.commands.filter(([name]) => name === "set_video_rotation").map(([, args]) => args.degrees)).toEqual(
      [-180, -180],
    );
  });
});

describe("cleanup", () => {
  it("stops the timer, releases subscriptions, destroys the receiver, then closes the socket", async () => {
    const { transport, socket } = await openTransport();
    socket.serverOpen();
    expect(fakeHost.subscriptionCount()).toBe(4);
    const destroyed = vi.fn();
    transport.on("destroy", destroyed);

    transport.destroy();
    transport.destroy();

    expect(fakeHost.subscriptionCount()).toBe(0);
    expect(fakeHost.commands).toEqual([["destroy_peer_connection", { role: "primary" }]]);
    expect(socket.closeCalls).toBe(1);
    expect(destroyed).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(3000);
    expect(socket.sent).toEqual([]);
    expect(fakeHost.deliver(event("track"), { kind: "video" })).toBe(0);
  });

  it("a socket that ends after cleanup still disconnects, but acts no more for the session", async () => {
    const { transport, socket, events } = await openTransport();
    socket.serverOpen();
    transport.destroy();
    socket.serverSend({ id: "no-route" });
    socket.serverSend({ id: "game_mode", data: '{"orientation":"landscapeLeft"}' });
    socket.serverClose();
    socket.fail();
    await settle();
    expect(events).toEqual(["disconnected"]);
    expect(fakeHost.commandNames()).toEqual(["destroy_peer_connection"]);
    expect(sessionEnded).not.toHaveBeenCalled();
  });

  it("an offer under way when the session ends sends no command", async () => {
    let answerIceRequest: (response: Response) => void = () => {};
    fetchMock.mockImplementation(() => new Promise<Response>((resolve) => (answerIceRequest = resolve)));
    const { transport, socket } = await openTransport();
    socket.serverOpen();
    socket.serverSend({ id: "webrtc_ready" });
    await settle();
    transport.destroy();
    answerIceRequest(new Response(JSON.stringify({ ice_servers: TWILIO_LIST })));
    await settle();
    expect(fakeHost.commandNames()).toEqual(["destroy_peer_connection"]);
    expect(errors).toEqual([]);
  });

  it("releases a subscription that is set up only after cleanup", async () => {
    fakeHost.holdListens = true;
    const { transport } = await openTransport();
    fakeHost.pendingListens[0].complete();
    await settle();
    expect(fakeHost.subscriptionCount()).toBe(1);
    transport.destroy();
    expect(fakeHost.subscriptionCount()).toBe(0);
    for (const pending of fakeHost.pendingListens.slice(1)) pending.complete();
    await settle();
    expect(fakeHost.subscriptionCount()).toBe(0);
  });

  it("keeps an old transport off the events of its role's next session", async () => {
    const first = await openTransport();
    first.socket.serverOpen();
    first.transport.destroy();
    const second = await openTransport();
    second.socket.serverOpen();
    fakeHost.deliver(event("local-description"), { sdp: "v=0", sdp_type: "offer" });
    expect(first.socket.sent).toEqual([]);
    expect(second.socket.packets().map((p) => p.id)).toEqual(["initwebrtc"]);
  });
});
