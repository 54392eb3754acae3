import { describe, expect, it } from "vitest";
import { parseDateTime } from "./maintenanceTime";

describe("accepted date-time forms", () => {
  it.each([
    { text: "2030-05-01", expected: Date.UTC(2030, 4, 1) },
    { text: "2030-05-01T02:00:00Z", expected: Date.UTC(2030, 4, 1, 2) },
    { text: "2030-05-01T02:00Z", expected: Date.UTC(2030, 4, 1, 2) },
    { text: "2030-05-01 02:00:00z", expected: Date.UTC(2030, 4, 1, 2) },
    { text: "2030-05-01T02:00:00.5Z", expected: Date.UTC(2030, 4, 1, 2, 0, 0, 500) },
    { text: "2030-05-01T02:00:00.123456Z", expected: Date.UTC(2030, 4, 1, 2, 0, 0, 123) },
    { text: "2030-05-01T02:00:00+02:00", expected: Date.UTC(2030, 4, 1, 0) },
    { text: "2030-05-01T02:00:00-05:30", expected: Date.UTC(2030, 4, 1, 7, 30) },
    // Local time in the unit tests' zone, America/St_Johns: UTC-02:30 in May, UTC-03:30 in January.
    { text: "2030-05-01T02:00:00", expected: Date.UTC(2030, 4, 1, 4, 30) },
    { text: "2030-01-01 02:00", expected: Date.UTC(2030, 0, 1, 5, 30) },
    { text: "2032-02-29", expected: Date.UTC(2032, 1, 29) },
    // Found by the property test: years 0000 to 0099 were read as 1900 to 1999.
    { text: "0050-06-01T00:00:00Z", expected: Date.UTC(2050, 5, 1) - 2000 * 365.2425 * 86_400_000 },
    { text: "0000-02-29", expected: -62162121600000 },
  ])("$text", ({ text, expected }) => {
    expect(parseDateTime(text)).toBe(expected);
  });

  it.each([
    "2030-13-01",
    "2030-02-30",
    "2031-02-29",
    "2030-05-01T24:00:00Z",
    "2030-05-01T02:60Z",
    "2030-05-01T02:00:00+25:00",
    "2030-5-1",
    "05/01/2030",
    "May 1, 2030",
    "2030-05-01T02:00:00 UTC",
    "2030-05-01Z",
  ])("refuses %s", (text) => {
    expect(parseDateTime(text)).toBeNull();
  });
});
