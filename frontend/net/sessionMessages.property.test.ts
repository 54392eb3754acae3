import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { anyText } from "./testing/arbitraryJson";
import { parseBackendMessage, routeBackendMessage, type BackendMessageHandlers } from "./sessionMessages";

const FIELDS = ["id", "data"];
const ROUTED_IDS = ["game_mode", "connection_state", "heartbeat", "webrtc_ready", "sdp", "icecandidate", "no-route"];

function recordingHandlers(calls: string[]): BackendMessageHandlers {
  return {
    phoneState: () => calls.push("phoneState"),
    webrtcReady: () => calls.push("webrtcReady"),
    answer: () => calls.push("answer"),
    remoteCandidate: () => calls.push("remoteCandidate"),
    noRoute: () => calls.push("noRoute"),
    serverError: () => calls.push("serverError"),
  };
}

describe("session messages from the backend, for any frame", () => {
  it("read as a text id and text data, or are refused with a SyntaxError", () => {
    fc.assert(
      fc.property(anyText(FIELDS), (frame) => {
        let message;
        try {
          message = parseBackendMessage(frame);
        } catch (failure) {
          expect(failure).toBeInstanceOf(SyntaxError);
          return;
        }
        expect(typeof message.id).toBe("string");
        expect(typeof message.data).toBe("string");
      }),
    );
  });

  it("reach at most one handler, never throwing", () => {
    fc.assert(
      fc.property(fc.oneof(fc.constantFrom(...ROUTED_IDS, "error"), fc.string()), fc.string(), (id, data) => {
        const calls: string[] = [];
        routeBackendMessage({ id, data }, recordingHandlers(calls));
        expect(calls.length).toBeLessThanOrEqual(1);
      }),
    );
  });

  it("give back the id and data they were sent with", () => {
    fc.assert(
      fc.property(fc.string(), fc.string(), (id, data) => {
        expect(parseBackendMessage(JSON.stringify({ id, data, extra: [1] }))).toEqual({ id, data });
      }),
    );
  });
});
