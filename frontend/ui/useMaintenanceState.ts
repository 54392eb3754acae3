// The maintenance state as the gate shows it: recomputed at each one-minute
// tick of its own clock and after each configuration read (with the time of
// the last tick).
import { useEffect, useMemo, useState } from "react";
import { computeMaintenanceState, type MaintenanceState } from "../net/maintenance";
import { useGlobalConfig } from "./GlobalConfigProvider";

export const MAINTENANCE_TICK_MS = 60000;

export function useMaintenanceState(): MaintenanceState {
  const { configVersion } = useGlobalConfig();
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => {
    const tick = setInterval(() => setNow(Date.now()), MAINTENANCE_TICK_MS);
    return () => clearInterval(tick);
  }, []);

  // configVersion is a dependency on purpose: the state is read from the
  // configuration cache, which changes with it.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => computeMaintenanceState(now), [now, configVersion]);
}
