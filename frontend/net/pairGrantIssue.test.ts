import { describe, expect, it } from "vitest";
import { MAX_TIMER_DELAY_MS, pairGrantRefreshDelayMs } from "./pairGrantIssue";

const NOW_MS = Date.UTC(2030, 4, 1, 12, 0, 0, 400);
const NOW_S = Math.floor(NOW_MS / 1000);

describe("refresh delay", () => {
  it.each([
    { label: "100 s ahead", expiresAt: NOW_S + 100, ms: 70_000 },
    { label: "36 s ahead", expiresAt: NOW_S + 36, ms: 6000 },
    { label: "35 s ahead", expiresAt: NOW_S + 35, ms: 5000 },
    { label: "20 s ahead", expiresAt: NOW_S + 20, ms: 5000 },
    { label: "already past", expiresAt: NOW_S - 60, ms: 5000 },
    { label: "missing", expiresAt: undefined, ms: 5000 },
    { label: "not a number", expiresAt: "1900000000", ms: 5000 },
    { label: "24 days ahead", expiresAt: NOW_S + 24 * 86400 + 30, ms: 24 * 86400 * 1000 },
    { label: "30 days ahead", expiresAt: NOW_S + 30 * 86400, ms: MAX_TIMER_DELAY_MS },
    { label: "given in milliseconds", expiresAt: NOW_MS + 100_000, ms: MAX_TIMER_DELAY_MS },
  ])("an expiry $label gives $ms ms", ({ expiresAt, ms }) => {
    expect(pairGrantRefreshDelayMs(expiresAt, NOW_MS)).toBe(ms);
  });
});
