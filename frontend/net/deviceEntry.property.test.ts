import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { jsonObjectWithKeys } from "./testing/arbitraryJson";
import { deriveDeviceEntry } from "./deviceEntry";

const FIELDS = ["device_type", "public_ip", "private_ip", "token", "room_id", "room_code", "timestamp", "version"];

/** An announcement as the listen socket delivers it: parsed from its JSON text. */
const announcement = jsonObjectWithKeys(FIELDS).map(
  (value) => JSON.parse(JSON.stringify(value)) as Record<string, unknown>,
);

describe("listen announcements, for any JSON object", () => {
  it("give an entry with a text token and room, keeping every field as received", () => {
    fc.assert(
      fc.property(announcement, (received) => {
        const entry = deriveDeviceEntry(received);
        expect(typeof entry.token).toBe("string");
        expect(typeof entry.room_id).toBe("string");
        for (const [field, value] of Object.entries(received)) {
          if (!["token", "room_id"].includes(field)) expect(entry[field]).toEqual(value);
        }
      }),
    );
  });

  it("give back a phone's text fields as it announced them", () => {
    fc.assert(
      fc.property(fc.string(), fc.string(), fc.string(), (token, room, publicIP) => {
        const entry = deriveDeviceEntry({ token, room_code: room, public_ip: publicIP, device_type: "phone" });
        expect(entry).toMatchObject({ token, room_id: room, publicIP, deviceType: "phone" });
      }),
    );
  });
});
