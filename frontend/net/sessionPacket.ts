// The envelope of every message the screen sends on a session socket, and
// the per-second connection-state report carried inside one of them.
import { SUPPORTED_COMPANIONS } from "./phoneState";

export interface SessionPacket {
  id: string;
  data: string;
  private_ip: string;
  public_ip: string;
  payload_time: number;
  screen_ip: string;
}

export interface PacketSender {
  /** The phone's private IP held for this session's role. */
  privateIP: string;
  publicIP: string;
  screenIP: string;
}

/** The frame text of one message; keys in the order the backend expects. */
export function encodeSessionPacket(id: string, data: string, sender: PacketSender, now: number): string {
  const packet: SessionPacket = {
    id,
    data,
    private_ip: sender.privateIP,
    public_ip: sender.publicIP,
    payload_time: now,
    screen_ip: sender.screenIP,
  };
  return JSON.stringify(packet);
}

export interface Viewport {
  width: number;
  height: number;
}

export interface ConnectionStatePayload {
  role: string;
  screenViewport: Viewport;
  supportedCompanions: string[];
  decoderUsage: number;
}

/**
 * The report of what this screen shows for the role. Without a viewport
 * from the video view, the window's size in device pixels stands in.
 */
export function buildConnectionState(
  role: string,
  viewport: Viewport | null,
  decoderUsage: number | null,
): ConnectionStatePayload {
  return {
    role,
    screenViewport: viewport ? { width: viewport.width, height: viewport.height } : windowViewport(),
    supportedCompanions: [...SUPPORTED_COMPANIONS],
    decoderUsage: decoderUsage ?? 0,
  };
}

function windowViewport(): Viewport {
  const ratio = window.devicePixelRatio || 1;
  return {
    width: Math.round(window.innerWidth * ratio),
    height: Math.round(window.innerHeight * ratio),
  };
}
