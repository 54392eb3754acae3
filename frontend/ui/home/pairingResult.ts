// The home screen's view of announced phones: the result list derived from
// the current device entry, and the pick of its most recent record.
import { useMemo } from "react";
import type { DeviceEntry } from "../../net/deviceEntry";

export interface PairingResult {
  publicIP: unknown;
  privateIP: unknown;
  timestamp: number | undefined;
  deviceType: unknown;
}

/** A one-record list for an entry; absent without one. */
export function resultListOf(entry: DeviceEntry | null): PairingResult[] | undefined {
  if (!entry) return undefined;
  return [
    { publicIP: entry.publicIP, privateIP: entry.privateIP, timestamp: entry.timestamp, deviceType: entry.deviceType },
  ];
}

/** The record with the greatest timestamp; on equal timestamps the earlier record wins. */
export function pickMostRecentResult(results: readonly PairingResult[] | undefined): PairingResult | undefined {
  if (!results || results.length === 0) return undefined;
  return results.reduce((best, candidate) => ((candidate.timestamp ?? 0) > (best.timestamp ?? 0) ? candidate : best));
}

export function useMostRecentResult(results: readonly PairingResult[] | undefined): PairingResult | undefined {
  return useMemo(() => pickMostRecentResult(results), [results]);
}
