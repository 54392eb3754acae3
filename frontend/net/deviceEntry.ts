// A phone announced on the listen connection, as the screen keeps it: every
// field of the announcement as received, plus the fields the screens act on
// under their own names. Also the two rules the screens apply to an entry: its
// protocol generation and whether it is fresh enough to act on.

export interface DeviceEntry {
  [field: string]: unknown;
  deviceType: unknown;
  publicIP: unknown;
  privateIP: unknown;
  token: string;
  room_id: string;
  timestamp?: number;
  version?: number;
}

export type ProtocolVersion = "v1" | "v2";

/** An announcement older than this is not acted on. */
export const RECENT_ENTRY_WINDOW_MS = 7200 * 1000;

/** A record or list is no text: it gives "" too (String() of one may even throw). */
function textOrEmpty(value: unknown): string {
  return value === undefined || value === null || typeof value === "object" ? "" : String(value);
}

function isPresent(value: unknown): boolean {
  return value !== undefined && value !== null;
}

/** Adds the screen's own fields to a parsed announcement; `room_code` wins over `room_id`. */
export function deriveDeviceEntry(announcement: Record<string, unknown>): DeviceEntry {
  const room = isPresent(announcement.room_code) ? announcement.room_code : announcement.room_id;
  return {
    ...announcement,
    deviceType: announcement.device_type,
    publicIP: announcement.public_ip,
    privateIP: announcement.private_ip,
    token: textOrEmpty(announcement.token),
    room_id: textOrEmpty(room),
  };
}

/** Version 0 marks a phone of the first protocol generation; anything else is the current one. */
export function protocolVersionOf(entry: DeviceEntry): ProtocolVersion {
  return entry.version === 0 ? "v1" : "v2";
}

/** True when the timestamp is set and lies less than two hours before `nowMs`. */
export function isRecentTimestamp(timestamp: number | null | undefined, nowMs = Date.now()): boolean {
  if (!timestamp) return false;
  return nowMs - timestamp < RECENT_ENTRY_WINDOW_MS;
}
