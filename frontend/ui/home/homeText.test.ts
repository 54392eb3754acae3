// The last-seen wording and the pick of the result the pairing panel shows.
import { describe, expect, it } from "vitest";
import { formatSeenAgo } from "./formatSeenAgo";
import { pickMostRecentResult, type PairingResult } from "./pairingResult";

describe("formatSeenAgo", () => {
  const now = 1_800_000_000_000;
  it.each([
    { elapsed: 0, text: "0 seconds" },
    { elapsed: 59_999, text: "59 seconds" },
    { elapsed: 60_000, text: "1 minutes" },
    { elapsed: 119_999, text: "1 minutes" },
    { elapsed: 7_140_000, text: "119 minutes" },
    { elapsed: -5_000, text: "0 seconds" },
  ])("$elapsed ms ago reads '$text'", ({ elapsed, text }) => {
    expect(formatSeenAgo(now - elapsed, now)).toBe(text);
  });
});

describe("pickMostRecentResult", () => {
  const result = (privateIP: string, timestamp: number): PairingResult => ({
    privateIP,
    timestamp,
    publicIP: undefined,
    deviceType: undefined,
  });
  it.each([
    { rule: "no list gives none", list: undefined, pick: undefined },
    { rule: "an empty list gives none", list: [], pick: undefined },
    { rule: "the greatest timestamp wins", list: [result("a", 1), result("b", 3), result("c", 2)], pick: "b" },
    { rule: "on equal timestamps the earlier record wins", list: [result("a", 3), result("b", 3)], pick: "a" },
  ])("$rule", ({ list, pick }) => {
    expect(pickMostRecentResult(list)?.privateIP).toBe(pick);
  });
});
