import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { anyText, jsonObjectWithKeys } from "./testing/arbitraryJson";
import { initialPhoneState, SUPPORTED_COMPANIONS, updatePhoneState, type PhoneState } from "./phoneState";

const FIELDS = Object.keys(initialPhoneState());

const phoneState: fc.Arbitrary<PhoneState> = fc.record({
  role: fc.string({ minLength: 1 }),
  gameMode: fc.boolean(),
  streamScreen: fc.string({ minLength: 1 }),
  orientation: fc.string({ minLength: 1 }),
  screenCapture: fc.boolean(),
  deviceType: fc.string({ minLength: 1 }),
  resolutionW: fc.integer({ min: 1, max: 10_000 }),
  resolutionH: fc.integer({ min: 1, max: 10_000 }),
  layoutType: fc.constantFrom(...SUPPORTED_COMPANIONS),
  transcribing: fc.boolean(),
  deviceOS: fc.string({ minLength: 1 }),
});

describe("phone state messages, for any input", () => {
  it("never throw, and update only from a JSON object", () => {
    fc.assert(
      fc.property(phoneState, anyText(FIELDS), (previous, text) => {
        const update = updatePhoneState(previous, text);
        let value: unknown;
        try {
          value = JSON.parse(text);
        } catch {
          value = undefined;
        }
        const isObject = typeof value === "object" && value !== null && !Array.isArray(value);
        expect(update === null).toBe(!isObject);
      }),
    );
  });

  it("leave every field of the type it is declared with", () => {
    const defaults = initialPhoneState();
    fc.assert(
      fc.property(phoneState, jsonObjectWithKeys(FIELDS), (previous, reported) => {
        const update = updatePhoneState(previous, JSON.stringify(reported));
        for (const field of FIELDS as (keyof PhoneState)[]) {
          expect(typeof update?.state[field], field).toBe(typeof defaults[field]);
        }
      }),
    );
  });

  it("give back a full valid state as it was sent", () => {
    fc.assert(
      fc.property(phoneState, phoneState, (previous, sent) => {
        expect(updatePhoneState(previous, JSON.stringify(sent))?.state).toEqual(sent);
      }),
    );
  });
});
