// Addresses of the backend and the presence check. Every address is built on
// the backend host current when the request is made; query values are
// percent-encoded as URI components, in the order given, empty ones included.
import { getBackendHost } from "./globalConfig";
import { NetworkIdentity } from "./networkAddresses";
import { getScreenIdentifier } from "./screenIdentity";

export type QueryParams = ReadonlyArray<readonly [string, string]>;

export function encodeQuery(params: QueryParams): string {
  return params.map(([key, value]) => `${encodeURIComponent(key)}=${encodeURIComponent(value)}`).join("&");
}

function backendUrl(scheme: "https" | "wss", path: string, params: QueryParams, host: string): string {
  const query = params.length > 0 ? `?${encodeQuery(params)}` : "";
  return `${scheme}://${host}${path}${query}`;
}

/** https://{backend host}{path}?{query}; `host` replaces the backend host (the IPv6 twin). */
export function backendHttpsUrl(path: string, params: QueryParams = [], host = getBackendHost()): string {
  return backendUrl("https", path, params, host);
}

/** wss://{backend host}{path}?{query}. */
export function backendSocketUrl(path: string, params: QueryParams = []): string {
  return backendUrl("wss", path, params, getBackendHost());
}

/** Options of every backend request: no cookies or credentials of the web view. */
export const BACKEND_FETCH_OPTIONS: RequestInit = { credentials: "omit" };

/** Whether the backend sees the phone: only HTTP 200 counts. Fails when the request fails. */
export async function checkPhoneExists(publicIP: string, privateIP: string): Promise<boolean> {
  const url = backendHttpsUrl("/v2/exists", [
    ["publicIP", publicIP],
    ["privateIP", privateIP],
    ["screenIP", getScreenIdentifier()],
    ["publicIPv6", NetworkIdentity.getPublicIPv6()],
  ]);
  const response = await fetch(url, BACKEND_FETCH_OPTIONS);
  return response.status === 200;
}
