// The maintenance state at a given moment: blocked once the announced time
// has come, a warning in the three hours before it, and nothing otherwise or
// while the local bypass key is on.
import { getNextMaintenance } from "./globalConfig";

export type MaintenanceStateName = "none" | "warning" | "blocked";

export interface MaintenanceState {
  state: MaintenanceStateName;
  maintenanceAt: Date | null;
}

export const MAINTENANCE_WARNING_WINDOW_MS = 10800 * 1000;
export const BYPASS_MAINTENANCE_KEY = "BYPASS_MAINTENANCE";

/** The bypass counts as off when local storage cannot be read. */
export function isMaintenanceBypassed(): boolean {
  try {
    return (localStorage.getItem(BYPASS_MAINTENANCE_KEY) ?? "").toLowerCase() === "true";
  } catch {
    return false;
  }
}

export function computeMaintenanceState(nowMs: number): MaintenanceState {
  const maintenanceAt = getNextMaintenance();
  if (maintenanceAt === null) return { state: "none", maintenanceAt: null };
  if (isMaintenanceBypassed()) return { state: "none", maintenanceAt };
  const remaining = maintenanceAt.getTime() - nowMs;
  if (remaining <= 0) return { state: "blocked", maintenanceAt };
  if (remaining <= MAINTENANCE_WARNING_WINDOW_MS) return { state: "warning", maintenanceAt };
  return { state: "none", maintenanceAt };
}
