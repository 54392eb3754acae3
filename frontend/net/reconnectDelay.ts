// The wait before a further attempt under a reconnection policy of
// reconnecting-websocket's kind: the minimum delay, growing by its factor per
// further attempt, at most the maximum. Used for retries that are not a
// socket's own but should pace like one.
import type { Options } from "reconnecting-websocket";

export type ReconnectPolicy = Required<
  Pick<Options, "minReconnectionDelay" | "reconnectionDelayGrowFactor" | "maxReconnectionDelay">
>;

/** Whole milliseconds before retry number `retry` (1 or more); 0 for the first attempt. */
export function reconnectDelayMs(retry: number, policy: ReconnectPolicy): number {
  if (retry < 1) return 0;
  const delay = policy.minReconnectionDelay * policy.reconnectionDelayGrowFactor ** (retry - 1);
  return Math.round(Math.min(delay, policy.maxReconnectionDelay));
}
