import { describe, expect, it } from "vitest";
import { hashPublicIP } from "./hashPublicIP";

describe("one-at-a-time address hash", () => {
  it.each([
    // "a" is the published reference value of the one-at-a-time hash.
    { text: "a", hash: "ca2e9442" },
    { text: "1.2.3.4", hash: "9f5b30cb" },
    { text: "203.0.113.7", hash: "f7eed0a6" },
    { text: "2001:db8::1", hash: "d6caf03b" },
    // Two UTF-8 bytes, not one UTF-16 unit.
    { text: "é", hash: "ae8600ef" },
    // Leading zeros are kept.
    { text: "10.0.0.190", hash: "00cd82d3" },
  ])("$text hashes to $hash", ({ text, hash }) => {
    expect(hashPublicIP(text)).toBe(hash);
  });

  it.each([null, undefined, ""])("%s has no hash", (text) => {
    expect(hashPublicIP(text)).toBeNull();
  });
});
