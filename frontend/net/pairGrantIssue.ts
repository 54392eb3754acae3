// Asks the backend for a pair grant: the short-lived address that the pairing
// QR code shows, issued for this screen's identity and public address.
import { BACKEND_FETCH_OPTIONS, backendHttpsUrl } from "./endpoints";
import { NetworkIdentity } from "./networkAddresses";
import { getScreenIdentifier } from "./screenIdentity";

export interface PairGrant {
  qr_url: string;
  /** Expiry, Unix time in seconds. */
  expires_at: number;
}

export const PAIR_GRANT_REFRESH_MARGIN_S = 30;
export const PAIR_GRANT_MIN_DELAY_MS = 5000;

export async function issuePairGrant(): Promise<PairGrant> {
  const publicIP = NetworkIdentity.getPublicIPv4();
  if (!publicIP) throw new Error("publicIP not yet available");
  const publicIPv6 = NetworkIdentity.getPublicIPv6();
  const body = {
    screenID: getScreenIdentifier(),
    publicIP,
    ...(publicIPv6 ? { publicIPv6 } : {}),
  };
  const response = await fetch(backendHttpsUrl("/v2/pair/qr/issue"), {
    ...BACKEND_FETCH_OPTIONS,
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`pair grant issue failed: HTTP ${response.status}`);
  const grant: unknown = await response.json();
  if (!holdsAddress(grant)) throw new Error("pair grant issue failed: the answer holds no qr_url");
  return grant;
}

/** The address is all a grant must carry; a missing or odd expiry only shortens the refresh delay. */
function holdsAddress(grant: unknown): grant is PairGrant {
  if (typeof grant !== "object" || grant === null) return false;
  const address = (grant as { qr_url?: unknown }).qr_url;
  return typeof address === "string" && address !== "";
}

/** The longest delay a timer keeps; a longer one wraps round and fires at once. */
export const MAX_TIMER_DELAY_MS = 2 ** 31 - 1;

/**
 * Milliseconds until the next grant request: 30 s before expiry, never under
 * 5 s, and never over the longest timer delay (an expiry weeks ahead, or one
 * given in milliseconds). A missing or non-numeric expiry gives the minimum.
 */
export function pairGrantRefreshDelayMs(expiresAt: unknown, nowMs: number): number {
  if (typeof expiresAt !== "number" || !Number.isFinite(expiresAt)) return PAIR_GRANT_MIN_DELAY_MS;
  const seconds = expiresAt - Math.floor(nowMs / 1000) - PAIR_GRANT_REFRESH_MARGIN_S;
  return Math.min(Math.max(seconds * 1000, PAIR_GRANT_MIN_DELAY_MS), MAX_TIMER_DELAY_MS);
}
