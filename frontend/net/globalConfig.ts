// The global configuration: a process-wide cache of the hosted name/value
// table, replaced whole by each successful read, and what is derived from it:
// the backend host every address is built on, its IPv6-only twin, and the
// next maintenance time.
import { readConfigTable, type ConfigRow } from "./configTable";
import { parseMaintenanceValue } from "./maintenanceTime";
import { isProductionBuild, settings } from "./settings";

export type GlobalConfig = ReadonlyMap<string, string>;

let cache: GlobalConfig | undefined;

/**
 * Returns the cached configuration, reading the table only when there is no
 * cache yet or when `force` is set. A read that the service refuses leaves
 * the cache as it is and answers it (or an empty map).
 */
export async function fetchGlobalConfig(force = false): Promise<GlobalConfig> {
  if (cache && !force) return cache;
  const { rows, error } = await readConfigTable();
  if (error) {
    console.warn("[globalConfig] Failed to fetch global configuration", error);
    return cache ?? new Map();
  }
  const fresh = new Map<string, string>();
  // A row without a text name and a text value is left out, whatever it holds instead.
  for (const row of (rows ?? []) as unknown[]) {
    const { name, value } = (row ?? {}) as Partial<Record<keyof ConfigRow, unknown>>;
    if (typeof name === "string" && typeof value === "string") fresh.set(name, value);
  }
  cache = fresh;
  return fresh;
}

/** Whether a read of the table has succeeded yet in this page's life. */
export function hasGlobalConfig(): boolean {
  return cache !== undefined;
}

export function getGlobalConfigValue(key: string): string | undefined {
  return cache?.get(key);
}

/** Host of every backend address, worked out anew on each call. */
export function getBackendHost(): string {
  const override = getGlobalConfigValue("backend_hostname");
  if (override) return override;
  return isProductionBuild() ? settings.productionBackendHost : settings.stagingBackendHost;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** The IPv6-only twin of the backend host ("v6-" before its one label), or "". */
export function getBackendHostV6(): string {
  const domain = settings.backendDomain;
  if (!domain) return "";
  const match = new RegExp(`^(\\w+)\\.${escapeRegExp(domain)}$`).exec(getBackendHost());
  return match ? `v6-${match[1]}.${domain}` : "";
}

export function getNextMaintenance(): Date | null {
  const raw = getGlobalConfigValue("next_maintenance");
  if (!raw) return null;
  return parseMaintenanceValue(raw);
}
