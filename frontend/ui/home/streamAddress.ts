// The stream screen's address for an announced phone. Values are
// percent-encoded as URI components, so that a token holding "+", "/", "="
// or "&" reaches the stream screen's query parsing unchanged.
import type { DeviceEntry } from "../../net/deviceEntry";
import { encodeQuery } from "../../net/endpoints";

export const STREAM_PORT = 3001;

function text(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

export function streamAddressFor(entry: DeviceEntry): string {
  return `/stream?${encodeQuery([
    ["ip", text(entry.privateIP)],
    ["port", String(STREAM_PORT)],
    ["deviceType", text(entry.deviceType)],
    ["ts", text(entry.timestamp)],
    ["token", entry.token],
    ["room_id", entry.room_id],
  ])}`;
}
