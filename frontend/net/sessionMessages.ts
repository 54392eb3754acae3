// The messages of a session socket in both directions: the names the screen
// sends, and the table that routes each message from the backend to the
// handler that acts on it. Names missing from the table are ignored.

/** Messages the screen sends. */
export const ScreenMessage = {
  connectionState: "connection_state",
  initWebRTC: "initwebrtc",
  iceCandidate: "icecandidate",
} as const;

/** What a session does with each kind of message from the backend. */
export interface BackendMessageHandlers {
  phoneState(data: string): void;
  webrtcReady(): void;
  answer(data: string): void;
  remoteCandidate(data: string): void;
  noRoute(): void;
  serverError(text: string): void;
}

type Route = (handlers: BackendMessageHandlers, data: string) => void;

const ignore: Route = () => {};

const ROUTES = new Map<string, Route>([
  ["game_mode", (h, data) => h.phoneState(data)],
  ["connection_state", (h, data) => h.phoneState(data)],
  ["heartbeat", ignore],
  ["webrtc_ready", (h) => h.webrtcReady()],
  ["sdp", (h, data) => h.answer(data)],
  ["icecandidate", (h, data) => h.remoteCandidate(data)],
  ["no-route", (h) => h.noRoute()],
  ["error", (h, data) => h.serverError(data)],
]);

export interface BackendMessage {
  id: string;
  /** Empty when the message carries none. */
  data: string;
}

/** Reads one frame; throws when it is not a JSON object with a text `id`. */
export function parseBackendMessage(frame: string): BackendMessage {
  const value: unknown = JSON.parse(frame);
  if (typeof value !== "object" || value === null || typeof (value as { id?: unknown }).id !== "string") {
    throw new SyntaxError("message is not an object with a text id");
  }
  const { id, data } = value as { id: string; data?: unknown };
  return { id, data: typeof data === "string" ? data : "" };
}

export function routeBackendMessage(message: BackendMessage, handlers: BackendMessageHandlers): void {
  (ROUTES.get(message.id) ?? ignore)(handlers, message.data);
}
