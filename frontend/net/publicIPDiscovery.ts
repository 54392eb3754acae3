// Learns the screen's public addresses from the backend's /v2/myip: the IPv4
// from the backend host and, when the host has an IPv6-only twin, the IPv6
// from that twin, both asked at once. Results go into NetworkIdentity.
import { BACKEND_FETCH_OPTIONS, backendHttpsUrl } from "./endpoints";
import { getBackendHostV6 } from "./globalConfig";
import { NetworkIdentity } from "./networkAddresses";

function ipField(body: unknown): string {
  const ip = (body as { ip?: unknown } | null)?.ip;
  return typeof ip === "string" ? ip.trim() : "";
}

async function probeIPv6(host: string): Promise<string> {
  try {
    const response = await fetch(backendHttpsUrl("/v2/myip", [], host), BACKEND_FETCH_OPTIONS);
    return ipField(await response.json());
  } catch {
    return "";
  }
}

/**
 * Resolves with the public IPv4 (empty when the answer has none) after writing
 * it, and any IPv6 found, into NetworkIdentity. Fails when the IPv4 probe fails
 * (network or a body that is not JSON); nothing is written then.
 */
export async function discoverPublicIP(): Promise<string> {
  const v6Host = getBackendHostV6();
  const v4Request = fetch(backendHttpsUrl("/v2/myip"), BACKEND_FETCH_OPTIONS).then((r) => r.json());
  const v6Request = v6Host ? probeIPv6(v6Host) : Promise.resolve("");
  const [v4Body, ipv6] = await Promise.all([v4Request, v6Request]);
  const ipv4 = ipField(v4Body);
  NetworkIdentity.setPublicIPv4(ipv4);
  if (ipv6) NetworkIdentity.setPublicIPv6(ipv6);
  return ipv4;
}
