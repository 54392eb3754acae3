// Parses the announced maintenance time. Accepted: ISO 8601 extended dates
// (UTC midnight) and date-times with "T" or a blank between date and time,
// optional seconds and fraction; without a zone a date-time is local time,
// "Z" or ±hh:mm gives the zone. Strict on purpose: a loose parser would read
// a mistyped value as some unexpected date.

const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-]\d{2}:\d{2})?)?$/i;

// Date.UTC and the Date constructor read a year from 0 to 99 as 1900 to
// 1999; these two set the year as written.
function utcTime(year: number, monthIndex: number, day: number, hour = 0, minute = 0, second = 0, ms = 0): number {
  const date = new Date(Date.UTC(2000, 0, 1, hour, minute, second, ms));
  date.setUTCFullYear(year, monthIndex, day);
  return date.getTime();
}

function localTime(
  year: number,
  monthIndex: number,
  day: number,
  hour: number,
  minute: number,
  second: number,
  ms: number,
): number {
  const date = new Date(2000, 0, 1, hour, minute, second, ms);
  date.setFullYear(year, monthIndex, day);
  return date.getTime();
}

function daysInMonth(year: number, month: number): number {
  return new Date(utcTime(year, month, 0)).getUTCDate();
}

/** Returns the time in ms since the epoch, or null when `text` is not a valid date-time. */
export function parseDateTime(text: string): number | null {
  const match = DATE_TIME.exec(text);
  if (!match) return null;
  const [, y, mo, d, h, mi, s, fraction, zone] = match;
  const year = Number(y);
  const month = Number(mo);
  const day = Number(d);
  const hour = Number(h ?? 0);
  const minute = Number(mi ?? 0);
  const second = Number(s ?? 0);
  const ms = fraction ? Number(fraction.padEnd(3, "0").slice(0, 3)) : 0;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;

  if (h === undefined) return utcTime(year, month - 1, day);
  if (zone === undefined) return localTime(year, month - 1, day, hour, minute, second, ms);
  const utc = utcTime(year, month - 1, day, hour, minute, second, ms);
  if (zone.toUpperCase() === "Z") return utc;
  const sign = zone.startsWith("-") ? -1 : 1;
  const offsetHours = Number(zone.slice(1, 3));
  const offsetMinutes = Number(zone.slice(4, 6));
  if (offsetHours > 23 || offsetMinutes > 59) return null;
  return utc - sign * (offsetHours * 60 + offsetMinutes) * 60_000;
}

/** The trimmed value itself, then the same with a final "UTC" read as "Z". */
export function parseMaintenanceValue(raw: string): Date | null {
  const trimmed = raw.trim();
  if (trimmed === "") return null;
  const candidates = [trimmed, trimmed.replace(/\s*UTC\s*$/i, "Z")];
  for (const candidate of candidates) {
    const time = parseDateTime(candidate);
    if (time !== null) return new Date(time);
  }
  console.warn("[globalConfig] Could not parse next_maintenance value:", raw);
  return null;
}
