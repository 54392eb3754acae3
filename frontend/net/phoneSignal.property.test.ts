import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { encodeBase64Utf8 } from "./base64";
import { anyText, jsonObjectWithKeys } from "./testing/arbitraryJson";
import { decodePhoneAnswer, decodePhoneCandidate } from "./phoneSignal";

const ANSWER_FIELDS = ["sdp", "type"];
const CANDIDATE_FIELDS = ["candidate", "sdpMid", "sdpMLineIndex"];

// How a payload may be refused: not JSON, the wrong shape, not Base64.
const REFUSALS = ["SyntaxError", "TypeError", "InvalidCharacterError"];

/** The decoder's result, or the name of the refusal it threw. */
function outcome<T>(decode: () => T): T | string {
  try {
    return decode();
  } catch (failure) {
    const name = (failure as { name?: unknown }).name;
    expect(REFUSALS).toContain(name);
    return String(name);
  }
}

describe("the phone's answer and candidates, for any payload", () => {
  it("an answer is two texts, or refused with a parse or type error", () => {
    const payload = fc.oneof(
      anyText(ANSWER_FIELDS),
      jsonObjectWithKeys(ANSWER_FIELDS).map((value) => encodeBase64Utf8(JSON.stringify(value))),
    );
    fc.assert(
      fc.property(payload, (data) => {
        const answer = outcome(() => decodePhoneAnswer(data));
        if (typeof answer === "string") return;
        expect(Object.keys(answer).sort()).toEqual(["sdp", "type"]);
        expect([typeof answer.sdp, typeof answer.type]).toEqual(["string", "string"]);
      }),
    );
  });

  it("a candidate has a text, a text mid and an integer index, or is refused with a parse or type error", () => {
    const payload = fc.oneof(
      anyText(CANDIDATE_FIELDS),
      jsonObjectWithKeys(CANDIDATE_FIELDS).map((value) => JSON.stringify(value)),
    );
    fc.assert(
      fc.property(payload, (data) => {
        const candidate = outcome(() => decodePhoneCandidate(data));
        if (typeof candidate === "string") return;
        expect(typeof candidate.candidate).toBe("string");
        expect(typeof candidate.sdpMid).toBe("string");
        expect(Number.isInteger(candidate.sdpMLineIndex)).toBe(true);
      }),
    );
  });

  it("a valid answer and candidate come back as they were sent", () => {
    fc.assert(
      fc.property(fc.string(), fc.string(), fc.string(), fc.string(), fc.nat(), (sdp, type, text, mid, index) => {
        expect(decodePhoneAnswer(encodeBase64Utf8(JSON.stringify({ sdp, type })))).toEqual({ sdp, type });
        const sent = { candidate: text, sdpMid: mid, sdpMLineIndex: index };
        expect(decodePhoneCandidate(JSON.stringify(sent))).toEqual(sent);
      }),
    );
  });
});
