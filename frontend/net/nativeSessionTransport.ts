// One casting session on the native receiver. The transport owns the
// session's signaling socket, drives the host's WebRTC receiver of its role
// through host commands, and turns the receiver's host events into signaling
// messages and into its own events. The page itself never touches media.
//
// After cleanup the transport sends no further host command: by then a newer
// transport of the same role may own the receiver.
import { encodeBase64Utf8 } from "./base64";
import { EventEmitterBase } from "./eventEmitter";
import { invokeCommand, listenEvent } from "./hostBridge";
import { fetchIceServers } from "./iceServers";
import { decodePhoneAnswer, decodePhoneCandidate, type PhoneAnswer, type PhoneCandidate } from "./phoneSignal";
import { initialPhoneState, updatePhoneState, type PhoneState } from "./phoneState";
import { nativeRotationDegrees } from "./rotation";
import { sessionEnds } from "./sessionEnds";
import { sessionAddressFor, sessionSender } from "./sessionIdentity";
import {
  parseBackendMessage,
  routeBackendMessage,
  ScreenMessage,
  type BackendMessageHandlers,
} from "./sessionMessages";
import { buildConnectionState, encodeSessionPacket, type Viewport } from "./sessionPacket";

export interface TransportConfig {
  /** The phone's private IP. */
  phoneIP: string;
  role: string;
  token: string;
  roomId: string;
}

export type TransportEvents = {
  connected: undefined;
  disconnected: undefined;
  phoneState: PhoneState;
  media_ready: undefined;
  /** The host cannot run this session: its event subscriptions are refused (no host bridge). */
  unavailable: undefined;
  destroy: undefined;
};

const CONNECTION_STATE_INTERVAL_MS = 1000;

interface LocalDescriptionPayload {
  sdp: string;
}
interface LocalCandidatePayload {
  candidate: string;
  sdp_mid: string;
  sdp_mline_index: number;
}
interface ConnectionStatePayload {
  state: string;
}
interface TrackPayload {
  kind: string;
}

export class NativeSessionTransport extends EventEmitterBase<TransportEvents> {
  readonly config: TransportConfig;
  readonly role: string;
  private ws: WebSocket | null = null;
  private pingIntervalId: ReturnType<typeof setInterval> | 0 = 0;
  private wsConnected = false;
  private nativeConnected = false;
  private screenViewport: Viewport | null = null;
  private decoderUsage: number | null = null;
  private unlistenFns: (() => unknown)[] = [];
  private phoneState: PhoneState = initialPhoneState();
  /** The turn last asked for; each new receiver of the role is given it again. */
  private rotationDegrees: number | null = null;
  private cleanedUp = false;
  private unavailable = false;
  private readonly tag: string;

  constructor(config: TransportConfig) {
    super();
    this.config = { ...config };
    this.role = config.role;
    this.tag = `[NativeSessionTransport:${this.role}]`;
    this.subscribe<LocalDescriptionPayload>("local-description", (p) => this.onLocalDescription(p));
    this.subscribe<LocalCandidatePayload>("ice-candidate", (p) => this.onLocalCandidate(p));
    this.subscribe<ConnectionStatePayload>("connection-state", (p) => this.onNativeState(p.state));
    this.subscribe<TrackPayload>("track", (p) => this.onTrack(p.kind));
    this.startSignaling();
  }

  setScreenViewport(viewport: Viewport): void {
    this.screenViewport = viewport;
  }

  setDecoderUsage(usage: number): void {
    this.decoderUsage = usage;
  }

  getPhoneState(): PhoneState {
    return this.phoneState;
  }

  override destroy(): void {
    this.cleanup();
    super.destroy();
  }

  // --- host events ---------------------------------------------------------

  private subscribe<P>(kind: string, handle: (payload: P) => void): void {
    const event = `native-webrtc:${this.role}:${kind}`;
    listenEvent<P>(event, (record) => handle(record.payload)).then(
      (unlisten) => {
        // A subscription that completes after cleanup must not outlive it.
        if (this.cleanedUp) void unlisten();
        else this.unlistenFns.push(unlisten);
      },
      (error: unknown) => this.onSubscriptionRefused(event, error),
    );
  }

  /** Without its host events the session can never show a picture; said once, however many were refused. */
  private onSubscriptionRefused(event: string, error: unknown): void {
    if (this.cleanedUp || this.unavailable) return;
    this.unavailable = true;
    this.logError(`Could not subscribe to ${event}`, error);
    this.emit("unavailable");
  }

  private onLocalDescription(payload: LocalDescriptionPayload): void {
    this.log("Local SDP created");
    this.sendMsg(ScreenMessage.initWebRTC, encodeBase64Utf8(payload.sdp));
  }

  private onLocalCandidate(payload: LocalCandidatePayload): void {
    const candidate = {
      candidate: payload.candidate,
      sdpMid: payload.sdp_mid,
      sdpMLineIndex: payload.sdp_mline_index,
    };
    this.sendMsg(ScreenMessage.iceCandidate, JSON.stringify(candidate));
  }

  private onNativeState(state: string): void {
    this.log("Connection state:", state);
    if (state === "connected" || state === "completed") {
      this.nativeConnected = true;
      this.checkConnected();
    } else if (state === "disconnected" || state === "failed") {
      this.nativeConnected = false;
      this.emit("disconnected");
      // A failed connection never comes back (the receiver also reports it
      // when it refuses the phone's answer): the session is over.
      if (state === "failed") this.announceEnd();
    }
  }

  private onTrack(kind: string): void {
    this.log("Track received:", kind);
    if (kind !== "video") return;
    this.log("Calling attach_video_layer...");
    this.invokeHost("attach_video_layer").then(
      () => this.log("attach_video_layer succeeded"),
      (error: unknown) => this.logFailure("attach_video_layer failed", error),
    );
    this.emit("media_ready");
  }

  // --- signaling socket ----------------------------------------------------

  private startSignaling(): void {
    let ws: WebSocket;
    try {
      ws = new WebSocket(sessionAddressFor(this.config));
    } catch (error) {
      this.logError("Failed to create WebSocket", error);
      this.announceEnd();
      return;
    }
    this.ws = ws;
    ws.onopen = () => {
      this.startConnectionStateLoop();
      this.wsConnected = true;
      this.checkConnected();
    };
    ws.onerror = (event) => {
      // Closing a socket that is still connecting reports an error too; the
      // session that closed it is over and must not announce an end.
      if (this.cleanedUp) return;
      this.logError("WebSocket error", event);
      this.stopConnectionStateLoop();
      this.announceEnd();
    };
    ws.onclose = () => {
      this.wsConnected = false;
      this.emit("disconnected");
      this.invokeHost("destroy_peer_connection").catch(() => {});
    };
    ws.onmessage = (event: MessageEvent) => {
      if (!this.cleanedUp) this.receive(String(event.data));
    };
  }

  private startConnectionStateLoop(): void {
    this.stopConnectionStateLoop();
    this.pingIntervalId = setInterval(() => {
      const report = buildConnectionState(this.role, this.screenViewport, this.decoderUsage);
      this.sendMsg(ScreenMessage.connectionState, JSON.stringify(report));
    }, CONNECTION_STATE_INTERVAL_MS);
  }

  private stopConnectionStateLoop(): void {
    if (this.pingIntervalId !== 0) clearInterval(this.pingIntervalId);
    this.pingIntervalId = 0;
  }

  /** Sends one message; a socket that is not open ends the session instead. */
  private sendMsg(id: string, data = ""): void {
    if (!this.ws || this.ws.readyState !== WebSocket.OPEN) {
      this.announceEnd();
      return;
    }
    this.ws.send(encodeSessionPacket(id, data, sessionSender(this.role), Date.now()));
  }

  private checkConnected(): void {
    if (this.wsConnected && this.nativeConnected) this.emit("connected");
  }

  private receive(frame: string): void {
    let message;
    try {
      message = parseBackendMessage(frame);
    } catch (error) {
      this.logError("Failed to parse WS message:", error);
      return;
    }
    routeBackendMessage(message, this.messageHandlers);
  }

  private readonly messageHandlers: BackendMessageHandlers = {
    phoneState: (data) => this.onPhoneState(data),
    webrtcReady: () => void this.onWebRTCReady(),
    answer: (data) => void this.onAnswer(data),
    remoteCandidate: (data) => void this.onRemoteCandidate(data),
    noRoute: () => this.announceEnd(),
    serverError: (text) => {
      if (text !== "core already started") this.logError("Server error:", text);
    },
  };

  // --- phone messages ------------------------------------------------------

  private onPhoneState(data: string): void {
    const update = updatePhoneState(this.phoneState, data);
    if (!update) {
      this.logError("Phone state is not a JSON object:", data);
      return;
    }
    this.phoneState = update.state;
    if (update.rotationChanged) {
      this.rotationDegrees = nativeRotationDegrees(update.state);
      this.applyRotation();
    }
    if (update.announce) this.emit("phoneState", update.state);
  }

  private async onWebRTCReady(): Promise<void> {
    this.log("webrtc_ready → creating native peer connection");
    try {
      const iceServers = await fetchIceServers(this.config.token);
      await this.invokeHost("create_peer_connection", { iceServersJson: JSON.stringify(iceServers) });
      // A turn reported before the receiver existed was refused by the host.
      if (this.rotationDegrees !== null) this.applyRotation();
      await this.invokeHost("create_offer");
    } catch (error) {
      this.logFailure("onWebRTCReady failed", error);
    }
  }

  /** Turns the receiver's picture; a role without a receiver refuses, and gets the turn once it has one. */
  private applyRotation(): void {
    this.invokeHost("set_video_rotation", { degrees: this.rotationDegrees }).catch(() => {});
  }

  private async onAnswer(data: string): Promise<void> {
    let answer: PhoneAnswer;
    try {
      answer = decodePhoneAnswer(data);
    } catch (error) {
      this.logError("Dropped an undecodable answer:", error);
      return;
    }
    try {
      await this.invokeHost("set_remote_description", { sdp: answer.sdp, sdpType: answer.type });
    } catch (error) {
      this.logFailure("setRemoteDescription failed", error);
      return;
    }
    this.log("Remote SDP set");
    this.emit("media_ready");
  }

  private async onRemoteCandidate(data: string): Promise<void> {
    let candidate: PhoneCandidate;
    try {
      candidate = decodePhoneCandidate(data);
    } catch (error) {
      this.logError("Dropped an undecodable candidate:", error);
      return;
    }
    try {
      await this.invokeHost("add_ice_candidate", {
        candidate: candidate.candidate,
        sdpMid: candidate.sdpMid,
        sdpMlineIndex: candidate.sdpMLineIndex,
      });
    } catch (error) {
      this.logFailure("addIceCandidate failed", error);
    }
  }

  // --- host commands and cleanup ---------------------------------------------

  /** Says that this session is over; the UI decides where the screen goes. */
  private announceEnd(): void {
    sessionEnds.emit("ended", this.role);
  }

  /** Invokes a command for this role; refuses once the transport is cleaned up. */
  private async invokeHost(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    if (this.cleanedUp) throw new TransportCleanedUp();
    return invokeCommand(command, { role: this.role, ...args });
  }

  private cleanup(): void {
    if (this.cleanedUp) return;
    this.stopConnectionStateLoop();
    for (const unlisten of this.unlistenFns.splice(0)) void unlisten();
    this.invokeHost("destroy_peer_connection").catch(() => {});
    this.cleanedUp = true;
    this.ws?.close();
    this.ws = null;
  }

  private log(message: string, ...details: unknown[]): void {
    console.log(`${this.tag} ${message}`, ...details);
  }

  private logError(message: string, ...details: unknown[]): void {
    console.error(`${this.tag} ${message}`, ...details);
  }

  /** Logs a failed step, unless it only failed because the session is over. */
  private logFailure(message: string, error: unknown): void {
    if (!(error instanceof TransportCleanedUp)) this.logError(message, error);
  }
}

class TransportCleanedUp extends Error {
  constructor() {
    super("the session transport has been cleaned up");
  }
}
