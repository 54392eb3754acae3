// The ICE servers a session's native peer connection uses: the relay list
// that the backend obtains for the phone's token, or a single public STUN
// entry whenever that list cannot be had.
import { BACKEND_FETCH_OPTIONS, backendHttpsUrl } from "./endpoints";
import { settings } from "./settings";

export interface IceServer {
  urls: string | string[];
  username?: string;
  credential?: string;
}

export function defaultIceServers(): IceServer[] {
  return [{ urls: settings.stunUrl }];
}

/** Never fails: every problem gives the default list. */
export async function fetchIceServers(token: string): Promise<IceServer[]> {
  const bearer = token.trim();
  if (bearer === "") return defaultIceServers();
  try {
    const response = await fetch(backendHttpsUrl("/twilio/nts"), {
      ...BACKEND_FETCH_OPTIONS,
      headers: { Authorization: `Bearer ${bearer}` },
    });
    if (!response.ok) return defaultIceServers();
    const body = (await response.json()) as { ice_servers?: unknown } | null;
    const servers = body?.ice_servers;
    return Array.isArray(servers) && servers.length > 0 ? (servers as IceServer[]) : defaultIceServers();
  } catch {
    return defaultIceServers();
  }
}
