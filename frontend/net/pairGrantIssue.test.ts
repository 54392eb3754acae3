import { describe, expect, it } from "vitest";
import { pairGrantRefreshDelaySeconds } from "./pairGrantIssue";

const NOW_MS = Date.UTC(2030, 4, 1, 12, 0, 0, 400);
const NOW_S = Math.floor(NOW_MS / 1000);

describe("refresh delay", () => {
  it.each([
    { label: "100 s ahead", expiresAt: NOW_S + 100, seconds: 70 },
    { label: "36 s ahead", expiresAt: NOW_S + 36, seconds: 6 },
    { label: "35 s ahead", expiresAt: NOW_S + 35, seconds: 5 },
    { label: "20 s ahead", expiresAt: NOW_S + 20, seconds: 5 },
    { label: "already past", expiresAt: NOW_S - 60, seconds: 5 },
    { label: "missing", expiresAt: undefined, seconds: 5 },
    { label: "not a number", expiresAt: "1900000000", seconds: 5 },
  ])("an expiry $label gives $seconds s", ({ expiresAt, seconds }) => {
    expect(pairGrantRefreshDelaySeconds(expiresAt, NOW_MS)).toBe(seconds);
  });
});
