// Reads the global configuration when the application mounts and refreshes it
// every five minutes, telling the components inside when the first read has
// ended (isReady) and when a read has completed (configVersion).
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { fetchGlobalConfig } from "../net/globalConfig";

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
    const bumpVersion = () => setConfigVersion((version) => version + 1);

    fetchGlobalConfig().then(
      () => {
        if (!mounted) return;
        setIsReady(true);
        bumpVersion();
      },
      (error: unknown) => {
        if (!mounted) return;
        console.warn("[GlobalConfigProvider] Failed to fetch global configuration", error);
        setIsReady(true);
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
      clearInterval(refresh);
    };
  }, []);

  return <GlobalConfigContext.Provider value={{ isReady, configVersion }}>{children}</GlobalConfigContext.Provider>;
}

export function useGlobalConfig(): GlobalConfigContextValue {
  return useContext(GlobalConfigContext);
}
