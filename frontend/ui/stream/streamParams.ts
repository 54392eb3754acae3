// The phone's connection parameters that the home screen puts in the stream
// address, read from the route's query.
import { useMemo } from "react";
import { useSearchParams } from "react-router";

export interface StreamParams {
  ip: string;
  port: number;
  deviceType: string;
  ts: number;
  token: string;
  room_id: string;
}

/** Missing or malformed numbers read as 0. */
function integerOf(text: string | null): number {
  if (text === null || !/^[+-]?\d+$/.test(text.trim())) return 0;
  return Number.parseInt(text, 10);
}

export function parseStreamParams(query: URLSearchParams): StreamParams {
  return {
    ip: query.get("ip") ?? "",
    port: integerOf(query.get("port")),
    deviceType: query.get("deviceType") ?? "",
    ts: integerOf(query.get("ts")),
    token: query.get("token") ?? "",
    room_id: query.get("room_id") ?? "",
  };
}

/** `token` and `room_id` may be empty; the rest must be present and non-zero. */
export function isValidStreamParams({ ip, port, deviceType, ts }: StreamParams): boolean {
  return ip !== "" && port !== 0 && deviceType !== "" && ts !== 0;
}

export function useStreamParams(): StreamParams {
  const [query] = useSearchParams();
  return useMemo(() => parseStreamParams(query), [query]);
}
