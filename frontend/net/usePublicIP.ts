// Watches the screen's public address: discovers it on mount and again on
// each "online" event of the window, and reports "Network offline" while the
// window is offline. A discovery in flight at unmount still completes and
// still writes NetworkIdentity; only this watcher's state is left alone.
import { useEffect, useState } from "react";
import { discoverPublicIP } from "./publicIPDiscovery";

export interface PublicIPState {
  ip: string | null;
  loading: boolean;
  error: string | null;
}

export function usePublicIP(): PublicIPState {
  const [state, setState] = useState<PublicIPState>({ ip: null, loading: true, error: null });

  useEffect(() => {
    let mounted = true;
    const update = (change: Partial<PublicIPState>) => {
      if (mounted) setState((previous) => ({ ...previous, ...change }));
    };

    const discover = async () => {
      update({ loading: true, error: null });
      try {
        const ip = await discoverPublicIP();
        update({ ip });
      } catch (error) {
        console.error("IP fetch error:", error);
        update({ error: "Failed to fetch IP address" });
      } finally {
        update({ loading: false });
      }
    };
    const onOnline = () => {
      console.log("Network came online, re-fetching IP");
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
      window.removeEventListener("online", onOnline);
      window.removeEventListener("offline", onOffline);
    };
  }, []);

  return state;
}
