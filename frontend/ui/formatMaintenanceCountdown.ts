// How far away the maintenance is, as the banner says it ("in 2h 5m").

export function formatMaintenanceCountdown(maintenanceAt: Date, nowMs: number = Date.now()): string {
  const remaining = maintenanceAt.getTime() - nowMs;
  if (remaining <= 0) return "now";
  if (remaining < 60_000) return "in less than a minute";
  const minutes = Math.ceil(remaining / 60_000);
  if (minutes < 60) return `in ${minutes}m`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `in ${hours}h` : `in ${hours}h ${rest}m`;
}
