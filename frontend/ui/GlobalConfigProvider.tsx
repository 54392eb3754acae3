// Reads the global configuration when the application mounts and refreshes it
// every five minutes, telling the components inside when the first read has
// ended (isReady) and when a read has completed (configVersion). Until a read
// has succeeded, a failed one is tried again on the retry schedule: a box that
// starts before the service answers would otherwise run on the build defaults
// for five minutes.
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { fetchGlobalConfig, hasGlobalConfig } from "../net/globalConfig";
import { retryDelayMs } from "../net/retrySchedule";

export const GLOBAL_CONFIG_REFRESH_MS = 300000;

export interface GlobalConfigContextValue {
  isReady: boolean;
  configVersion: number;
}

export const GlobalConfigContext = createContext<GlobalConfigContextValue>({ isReady: false, configVersion: 0 });

export function GlobalConfigProvider({ children }: { children: ReactNode }) {
  const [isReady, setIsReady] = useState(false);
  const [configVersion, setConfigVersion] = useState(0);

  useEffect(() => {
    let mounted = true;
    let failures = 0;
    let retry: ReturnType<typeof setTimeout> | undefined;
    const bumpVersion = () => setConfigVersion((version) => version + 1);
    const retryUnlessRead = () => {
      if (!mounted || hasGlobalConfig()) {
        failures = 0;
        return;
      }
      failures += 1;
      const delay = retryDelayMs(failures);
      console.log(`[GlobalConfigProvider] Retrying the configuration read in ${delay} ms`);
      clearTimeout(retry);
      retry = setTimeout(retryRead, delay);
    };
    const retryRead = () => {
      fetchGlobalConfig(true).then(
        () => {
          if (mounted) bumpVersion();
          retryUnlessRead();
        },
        (error: unknown) => {
          if (mounted) console.warn("[GlobalConfigProvider] Failed to fetch global configuration", error);
          retryUnlessRead();
        },
      );
    };

    fetchGlobalConfig().then(
      () => {
        if (!mounted) return;
        setIsReady(true);
        bumpVersion();
        retryUnlessRead();
      },
      (error: unknown) => {
        if (!mounted) return;
        console.warn("[GlobalConfigProvider] Failed to fetch global configuration", error);
        setIsReady(true);
        retryUnlessRead();
      },
    );
    const refresh = setInterval(() => {
      fetchGlobalConfig(true).then(
        () => {
          if (mounted) bumpVersion();
        },
        (error: unknown) => {
          if (mounted) console.warn("[GlobalConfigProvider] Periodic refresh failed", error);
        },
      );
    }, GLOBAL_CONFIG_REFRESH_MS);

    return () => {
      mounted = false;
      clearTimeout(retry);
      clearInterval(refresh);
    };
  }, []);

  return <GlobalConfigContext.Provider value={{ isReady, configVersion }}>{children}</GlobalConfigContext.Provider>;
}

export function useGlobalConfig(): GlobalConfigContextValue {
  return useContext(GlobalConfigContext);
}
