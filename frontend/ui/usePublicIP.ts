// Watches the screen's public address: discovers it on mount, again on each
// "online" event of the window, and after a failure on the retry schedule
// (a box may start before the backend answers, and no "online" event comes
// then); reports "Network offline" while the window is offline. A discovery
// in flight at unmount still completes and still writes NetworkIdentity;
// only this watcher's state is left alone, and no retry follows.
import { useEffect, useState } from "react";
import { discoverPublicIP } from "../net/publicIPDiscovery";
import { retryDelayMs } from "../net/retrySchedule";

export interface PublicIPState {
  ip: string | null;
  loading: boolean;
  error: string | null;
}

export function usePublicIP(): PublicIPState {
  const [state, setState] = useState<PublicIPState>({ ip: null, loading: true, error: null });

  useEffect(() => {
    let mounted = true;
    let failures = 0;
    let retry: ReturnType<typeof setTimeout> | undefined;
    const update = (change: Partial<PublicIPState>) => {
      if (mounted) setState((previous) => ({ ...previous, ...change }));
    };

    const discover = async () => {
      clearTimeout(retry);
      retry = undefined;
      update({ loading: true, error: null });
      try {
        const ip = await discoverPublicIP();
        failures = 0;
        update({ ip });
      } catch (error) {
        console.error("IP fetch error:", error);
        update({ error: "Failed to fetch IP address" });
        if (mounted) {
          failures += 1;
          const delay = retryDelayMs(failures);
          console.log(`Retrying the IP fetch in ${delay} ms`);
          clearTimeout(retry);
          retry = setTimeout(() => void discover(), delay);
        }
      } finally {
        update({ loading: false });
      }
    };
    const onOnline = () => {
      console.log("Network came online, re-fetching IP");
      failures = 0;
      void discover();
    };
    const onOffline = () => {
      console.log("Network went offline");
      update({ error: "Network offline" });
    };

    void discover();
    window.addEventListener("online", onOnline);
    window.addEventListener("offline", onOffline);
    return () => {
      mounted = false;
      clearTimeout(retry);
      window.removeEventListener("online", onOnline);
      window.removeEventListener("offline", onOffline);
    };
  }, []);

  return state;
}
