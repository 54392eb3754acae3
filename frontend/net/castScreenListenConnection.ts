// The listen socket: receive-only, kept open for as long as the screen waits
// for phones, reconnected by reconnecting-websocket with the policy below for
// as long as it lives. Each frame is one phone announcement.
import ReconnectingWebSocket, { type Options } from "reconnecting-websocket";
import { deriveDeviceEntry, type DeviceEntry } from "./deviceEntry";

/** First attempt at once, then 3000 ms x 1.3 per further attempt, at most 10000 ms; count reset after 5000 ms open. */
export const LISTEN_RECONNECT_POLICY = {
  minReconnectionDelay: 3000,
  reconnectionDelayGrowFactor: 1.3,
  maxReconnectionDelay: 10000,
  minUptime: 5000,
  connectionTimeout: 4000,
  maxRetries: Infinity,
} satisfies Options;

export interface ListenConnectionHandlers {
  onDeviceEntry(entry: DeviceEntry): void;
  onError(message: string): void;
  /** The socket opened or closed: either way the watcher has an answer. */
  onSettled(): void;
}

export const SOCKET_ERROR_TEXT = "WebSocket connection error";
const PARSE_FAILURE_TEXT = "Failed to parse WebSocket message";

export interface ListenConnection {
  close(): void;
}

function parseAnnouncement(data: unknown): Record<string, unknown> {
  const parsed: unknown = JSON.parse(String(data));
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    throw new Error("announcement is not a JSON object");
  }
  return parsed as Record<string, unknown>;
}

/** A platform error event may carry a message; socket failures and the wrapper's time-outs do not. */
function socketErrorText(event: unknown): string {
  const isPlatformErrorEvent = typeof ErrorEvent !== "undefined" && event instanceof ErrorEvent;
  return (isPlatformErrorEvent && event.message) || SOCKET_ERROR_TEXT;
}

/** Opens the connection; `address` is called before every attempt. */
export function openListenConnection(address: () => string, handlers: ListenConnectionHandlers): ListenConnection {
  let closed = false;
  // The wrapper asks for the address even when it was closed during the wait; it then connects nowhere.
  const nextAddress = () => {
    const url = address();
    if (!closed) console.log("createCastScreenListenConnection", url);
    return url;
  };
  const socket = new ReconnectingWebSocket(nextAddress, undefined, LISTEN_RECONNECT_POLICY);
  const onMessage = (event: MessageEvent) => {
    let announcement: Record<string, unknown>;
    try {
      announcement = parseAnnouncement(event.data);
    } catch (failure) {
      console.error("Failed to parse WebSocket message:", failure, event.data);
      const detail = failure instanceof Error ? failure.message : "";
      handlers.onError(detail ? `JSON parse error: ${detail}` : PARSE_FAILURE_TEXT);
      return;
    }
    handlers.onDeviceEntry(deriveDeviceEntry(announcement));
  };
  const onError = (event: unknown) => handlers.onError(socketErrorText(event));
  const onSettled = () => handlers.onSettled();
  socket.addEventListener("message", onMessage);
  socket.addEventListener("error", onError);
  socket.addEventListener("open", onSettled);
  socket.addEventListener("close", onSettled);
  return {
    // The socket's own close (and, for an attempt still connecting, its error) comes later; the
    // closed connection's owner must not hear them.
    close: () => {
      closed = true;
      socket.removeEventListener("message", onMessage);
      socket.removeEventListener("error", onError);
      socket.removeEventListener("open", onSettled);
      socket.removeEventListener("close", onSettled);
      socket.close();
    },
  };
}
