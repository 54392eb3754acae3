// Reads the phone's answer and ICE candidates out of their signaling payloads.
// A payload of the wrong shape is refused here, so that it is dropped as
// undecodable instead of reaching the host and being logged as a failure of
// the receiver.
import { decodeBase64Utf8 } from "./base64";

export interface PhoneAnswer {
  sdp: string;
  type: string;
}

export interface PhoneCandidate {
  candidate: string;
  /** The empty text when the phone sent none. */
  sdpMid: string;
  sdpMLineIndex: number;
}

/** The "sdp" payload: Base64 of a JSON object {sdp, type}. Throws when it is anything else. */
export function decodePhoneAnswer(data: string): PhoneAnswer {
  const { sdp, type } = jsonObject(decodeBase64Utf8(data));
  if (typeof sdp !== "string" || typeof type !== "string") throw new TypeError("answer without sdp and type texts");
  return { sdp, type };
}

/** The "icecandidate" payload: a JSON object {candidate, sdpMid, sdpMLineIndex}. Throws when it is anything else. */
export function decodePhoneCandidate(data: string): PhoneCandidate {
  const { candidate, sdpMid, sdpMLineIndex } = jsonObject(data);
  if (typeof candidate !== "string") throw new TypeError("candidate without a candidate text");
  if (!Number.isInteger(sdpMLineIndex)) throw new TypeError("candidate without an integer sdpMLineIndex");
  if (sdpMid !== undefined && sdpMid !== null && typeof sdpMid !== "string") {
    throw new TypeError("candidate whose sdpMid is not text");
  }
  return { candidate, sdpMid: sdpMid || "", sdpMLineIndex: sdpMLineIndex as number };
}

function jsonObject(text: string): Record<string, unknown> {
  const value: unknown = JSON.parse(text);
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw new TypeError("not a JSON object");
  return value as Record<string, unknown>;
}
