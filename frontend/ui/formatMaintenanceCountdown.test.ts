import { describe, expect, it } from "vitest";
import { formatMaintenanceCountdown } from "./formatMaintenanceCountdown";

const NOW = Date.UTC(2030, 4, 1);
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;

describe("maintenance countdown text", () => {
  it.each([
    { remaining: -HOUR, text: "now" },
    { remaining: 0, text: "now" },
    { remaining: 1, text: "in less than a minute" },
    { remaining: 30 * SECOND, text: "in less than a minute" },
    { remaining: MINUTE - 1, text: "in less than a minute" },
    { remaining: MINUTE, text: "in 1m" },
    { remaining: MINUTE + 1, text: "in 2m" },
    { remaining: 61 * SECOND, text: "in 2m" },
    { remaining: 59 * MINUTE, text: "in 59m" },
    { remaining: 59 * MINUTE + 1, text: "in 1h" },
    { remaining: HOUR, text: "in 1h" },
    { remaining: HOUR + 1, text: "in 1h 1m" },
    { remaining: 2 * HOUR + 59 * MINUTE + 30 * SECOND, text: "in 3h" },
    { remaining: 3 * HOUR, text: "in 3h" },
    { remaining: 26 * HOUR + 5 * MINUTE, text: "in 26h 5m" },
  ])("$remaining ms ahead reads '$text'", ({ remaining, text }) => {
    expect(formatMaintenanceCountdown(new Date(NOW + remaining), NOW)).toBe(text);
  });
});
