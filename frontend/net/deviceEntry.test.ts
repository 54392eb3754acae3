// How an announcement becomes a device entry, its protocol generation, and
// when it counts as recent.
import { describe, expect, it } from "vitest";
import { deriveDeviceEntry, isRecentTimestamp, protocolVersionOf } from "./deviceEntry";

describe("deriveDeviceEntry", () => {
  it.each([
    { rule: "room_code wins over room_id", fields: { room_code: "CODE", room_id: "ID" }, room: "CODE" },
    { rule: "room_id alone is kept", fields: { room_id: "ID" }, room: "ID" },
    { rule: "a null room_code falls back to room_id", fields: { room_code: null, room_id: "ID" }, room: "ID" },
    { rule: "neither gives the empty text", fields: {}, room: "" },
  ])("$rule", ({ fields, room }) => {
    expect(deriveDeviceEntry(fields).room_id).toBe(room);
  });

  it.each([
    { token: undefined, expected: "" },
    { token: null, expected: "" },
    { token: "a+b/c=d&e", expected: "a+b/c=d&e" },
    { token: 1234, expected: "1234" },
    // Found by the property test: String() of this record throws.
    { token: { toString: "" }, expected: "" },
    { token: ["a"], expected: "" },
  ])("token $token gives '$expected'", ({ token, expected }) => {
    expect(deriveDeviceEntry({ token }).token).toBe(expected);
  });

  it("keeps every received field and adds the screen's own names", () => {
    const entry = deriveDeviceEntry({
      device_type: "android",
      public_ip: "198.51.100.4",
      private_ip: "192.168.1.20",
      timestamp: 1700000000000,
      extra: { nested: true },
    });
    expect(entry).toMatchObject({
      device_type: "android",
      deviceType: "android",
      publicIP: "198.51.100.4",
      privateIP: "192.168.1.20",
      timestamp: 1700000000000,
      extra: { nested: true },
    });
  });
});

describe("protocolVersionOf", () => {
  it.each([
    { version: undefined, expected: "v2" },
    { version: 0, expected: "v1" },
    { version: 1, expected: "v2" },
    { version: 2, expected: "v2" },
  ])("version $version gives $expected", ({ version, expected }) => {
    expect(protocolVersionOf(deriveDeviceEntry({ version }))).toBe(expected);
  });
});

describe("isRecentTimestamp", () => {
  const now = 1_800_000_000_000;
  const minutesAgo = (minutes: number) => now - minutes * 60_000;
  it.each([
    { seen: "119 minutes ago", timestamp: minutesAgo(119), recent: true },
    { seen: "1 ms short of two hours ago", timestamp: now - 7_199_999, recent: true },
    { seen: "120 minutes ago", timestamp: minutesAgo(120), recent: false },
    { seen: "a day ago", timestamp: minutesAgo(24 * 60), recent: false },
    { seen: "never (0)", timestamp: 0, recent: false },
    { seen: "never (absent)", timestamp: undefined, recent: false },
  ])("a phone seen $seen is recent: $recent", ({ timestamp, recent }) => {
    expect(isRecentTimestamp(timestamp, now)).toBe(recent);
  });
});
