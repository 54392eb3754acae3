// The identity lock: before it listens, the screen asks the backend to hold
// its identity for this tab, so that one screen identity is served by one tab
// or device only. The answer is reduced to what the caller acts on.
import { BACKEND_FETCH_OPTIONS, backendHttpsUrl } from "./endpoints";

export interface CastScreenLockRequest {
  publicIP: string;
  publicIPv6: string;
  screenIP: string;
  tabID: string;
}

export type CastScreenLockOutcome =
  { kind: "granted" } | { kind: "inUseElsewhere" } | { kind: "failed"; error: string };

export async function requestCastScreenLock(request: CastScreenLockRequest): Promise<CastScreenLockOutcome> {
  const url = backendHttpsUrl("/v2/castscreen/lock", [
    ["publicIP", request.publicIP],
    ["publicIPv6", request.publicIPv6],
    ["screenIP", request.screenIP],
    ["tabID", request.tabID],
  ]);
  let response: Response;
  try {
    response = await fetch(url, {
      ...BACKEND_FETCH_OPTIONS,
      method: "POST",
      headers: { "Content-Type": "application/json" },
    });
  } catch (failure) {
    return { kind: "failed", error: (failure instanceof Error && failure.message) || "Unknown error" };
  }
  if (response.status === 200) return { kind: "granted" };
  if (response.status === 409) return { kind: "inUseElsewhere" };
  return { kind: "failed", error: `HTTP ${response.status}: ${response.statusText}` };
}
