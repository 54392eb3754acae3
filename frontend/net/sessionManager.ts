// What the screens hold for one phone role. There are two managers, primary
// and secondary, living as long as the page; each start makes a fresh
// transport (socket and native receiver), while the phone's address, token,
// room and the last viewport report carry over between runs. Only the current
// transport is heard: an ended one's late socket close must not reach the
// screens of the session that followed it.
import { createTransport } from "./createTransport";
import { EventEmitterBase } from "./eventEmitter";
import type { NativeSessionTransport } from "./nativeSessionTransport";
import { NetworkIdentity } from "./networkIdentity";
import type { PhoneState } from "./phoneState";
import type { Viewport } from "./sessionPacket";

export type SessionManagerEvents = {
  connected: undefined;
  disconnected: undefined;
  phoneState: PhoneState;
  unavailable: undefined;
  destroy: undefined;
};

/** What the video view reports about the area it shows. */
export interface ConnectionStateReport {
  viewport?: Viewport | null;
  decoderUsage?: unknown;
}

const FORWARDED_EVENTS = ["connected", "disconnected", "phoneState", "unavailable"] as const;

let primary: SessionManager | null = null;
let secondary: SessionManager | null = null;

export class SessionManager extends EventEmitterBase<SessionManagerEvents> {
  transport: NativeSessionTransport | null = null;
  /** Removes the current transport's forwarding. */
  private stopForwarding: () => void = () => {};
  phoneIP = "";
  /** Handed over by the stream address; the session itself does not use it. */
  phonePort = 0;
  token = "";
  roomId = "";
  role = "none";
  screenViewport: Viewport | null = null;
  decoderUsage: number | null = null;
  getVideoEl: () => HTMLVideoElement | null = () => null;
  /** Handed to the video view; stays empty, as the native layer draws the video. */
  mediaStream: MediaStream | null = createEmptyMediaStream();

  /** The primary manager, created on first use. */
  static getInstance(): SessionManager {
    primary ??= new SessionManager();
    primary.role = "primary";
    return primary;
  }

  /** The secondary manager, created on first use. */
  static getInstance2(): SessionManager {
    secondary ??= new SessionManager();
    secondary.role = "secondary";
    return secondary;
  }

  setPhoneIPPort(ip: string, port: number): void {
    this.phoneIP = ip;
    this.phonePort = port;
    if (this.role === "primary") NetworkIdentity.setPrimaryPrivateIP(ip);
    else NetworkIdentity.setSecondaryPrivateIP(ip);
  }

  setToken(token: string): void {
    this.token = token;
  }

  setRoomId(roomId: string): void {
    this.roomId = roomId;
  }

  setGetVideoEl(getVideoEl: () => HTMLVideoElement | null): void {
    this.getVideoEl = getVideoEl;
  }

  setScreenViewport(viewport: Viewport): void {
    this.screenViewport = viewport;
    this.transport?.setScreenViewport(viewport);
  }

  /** Takes the video view's report; a decoder usage that is not a number is ignored. */
  setConnectionState(report: ConnectionStateReport): void {
    if (report.viewport) this.setScreenViewport(report.viewport);
    if (typeof report.decoderUsage === "number") {
      this.decoderUsage = report.decoderUsage;
      this.transport?.setDecoderUsage(report.decoderUsage);
    }
  }

  /**
   * Starts a session; resolves once its media is ready. A session still
   * running is ended first, so that a role never has two transports.
   */
  start(): Promise<void> {
    this.endTransport();
    return new Promise((resolve, reject) => {
      this.mediaStream = createEmptyMediaStream();
      let transport: NativeSessionTransport;
      try {
        transport = createTransport({
          phoneIP: this.phoneIP,
          role: this.role,
          token: this.token,
          roomId: this.roomId,
        });
      } catch (error) {
        reject(error);
        return;
      }
      this.transport = transport;
      if (this.screenViewport) transport.setScreenViewport(this.screenViewport);
      if (this.decoderUsage !== null) transport.setDecoderUsage(this.decoderUsage);
      const removers = FORWARDED_EVENTS.map((event) => this.proxify(transport, event));
      this.stopForwarding = () => removers.forEach((remove) => remove());
      const stopWaiting = transport.on("media_ready", () => {
        stopWaiting();
        resolve();
      });
    });
  }

  /** Ends the current session, if any. */
  async stop(): Promise<void> {
    this.endTransport();
  }

  private endTransport(): void {
    const transport = this.transport;
    this.transport = null;
    this.stopForwarding();
    this.stopForwarding = () => {};
    transport?.destroy();
  }
}

/** The stream screen's entry point: the primary manager, set to this phone. */
export function getPrimarySession(ip: string, port: number, token: string, roomId: string): SessionManager {
  return configure(SessionManager.getInstance(), ip, port, token, roomId);
}

/** The split screen's entry point: the secondary manager, set to the second phone. */
export function getSecondarySession(ip: string, port: number, token: string, roomId: string): SessionManager {
  return configure(SessionManager.getInstance2(), ip, port, token, roomId);
}

function configure(manager: SessionManager, ip: string, port: number, token: string, roomId: string) {
  manager.setPhoneIPPort(ip, port);
  manager.setToken(token);
  manager.setRoomId(roomId);
  return manager;
}

/** The web view may run without media-stream support; then there is no stream. */
function createEmptyMediaStream(): MediaStream | null {
  return typeof MediaStream === "function" ? new MediaStream() : null;
}
