import fc from "fast-check";
import { describe, expect, it, vi } from "vitest";
import { parseDateTime, parseMaintenanceValue } from "./maintenanceTime";

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

/** Calendar fields, some out of range, and the text that writes them in UTC. */
const fields = fc.record({
  year: fc.integer({ min: 0, max: 9999 }),
  month: fc.integer({ min: 0, max: 13 }),
  day: fc.integer({ min: 0, max: 32 }),
  hour: fc.integer({ min: 0, max: 24 }),
  minute: fc.integer({ min: 0, max: 60 }),
  second: fc.integer({ min: 0, max: 60 }),
});

describe("maintenance times, for any text", () => {
  it("never throw, and read as a finite time or nothing", () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const text = fc.oneof(
      fc.string(),
      fc.stringMatching(/^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d{1,12})?)?(Z|[+-]\d{2}:\d{2}| UTC)?)?$/),
    );
    fc.assert(
      fc.property(text, (raw) => {
        const time = parseDateTime(raw);
        expect(time === null || Number.isFinite(time)).toBe(true);
        const date = parseMaintenanceValue(raw);
        expect(date === null || Number.isFinite(date.getTime())).toBe(true);
      }),
    );
  });

  it("read a UTC date-time as exactly its fields, and refuse one with a field out of range", () => {
    fc.assert(
      fc.property(fields, ({ year, month, day, hour, minute, second }) => {
        const text = `${pad(year, 4)}-${pad(month)}-${pad(day)}T${pad(hour)}:${pad(minute)}:${pad(second)}Z`;
        const time = parseDateTime(text);
        const date = new Date(0);
        date.setUTCFullYear(year, month - 1, day);
        date.setUTCHours(hour, minute, second, 0);
        const inRange = date.getUTCMonth() === month - 1 && date.getUTCDate() === day && hour < 24;
        expect(time).toBe(inRange && minute < 60 && second < 60 ? date.getTime() : null);
      }),
    );
  });

  it("read a time with a zone offset as the same instant in UTC", () => {
    const instant = fc.date({
      min: new Date("0100-01-01T00:00:00Z"),
      max: new Date("9999-12-31T00:00:00Z"),
      noInvalidDate: true,
    });
    fc.assert(
      fc.property(instant, fc.integer({ min: -23 * 60 - 59, max: 23 * 60 + 59 }), (date, offsetMinutes) => {
        const shifted = new Date(date.getTime() + offsetMinutes * 60_000);
        const sign = offsetMinutes < 0 ? "-" : "+";
        const zone = `${sign}${pad(Math.floor(Math.abs(offsetMinutes) / 60))}:${pad(Math.abs(offsetMinutes) % 60)}`;
        const text = shifted.toISOString().replace("Z", zone);
        expect(parseDateTime(text)).toBe(date.getTime());
      }),
    );
  });
});
