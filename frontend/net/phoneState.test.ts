import { describe, expect, it } from "vitest";
import { initialPhoneState, updatePhoneState, type PhoneState } from "./phoneState";

const apply = (previous: PhoneState, reported: unknown) => updatePhoneState(previous, JSON.stringify(reported));

describe("updatePhoneState field values", () => {
  const changed: PhoneState = {
    role: "primary",
    gameMode: true,
    streamScreen: "renderTexture",
    orientation: "landscapeLeft",
    screenCapture: true,
    deviceType: "tablet",
    resolutionW: 1080,
    resolutionH: 2400,
    layoutType: "splitscreen",
    transcribing: true,
    deviceOS: "Android",
  };

  it("takes every field as sent", () => {
    expect(apply(initialPhoneState(), changed)?.state).toEqual(changed);
  });

  // A missing, null, false, zero or empty value gives the field's default, and
  // so does one of another type (found by the property test: a role of []).
  it.each([
    ["missing", undefined],
    ["null", null],
    ["false", false],
    ["zero", 0],
    ["empty", ""],
    ["list", []],
    ["record", { x: 1 }],
  ])("a %s value gives each field's default", (_name, value) => {
    const reported = Object.fromEntries(Object.keys(changed).map((key) => [key, value]));
    const state = apply(changed, reported)?.state;
    expect(state).toEqual({ ...initialPhoneState(), layoutType: "splitscreen" });
  });

  it.each([
    ["chatbot", "none", "none"],
    ["splitscreen", "none", "splitscreen"],
    ["none", "splitscreen", "none"],
    [undefined, "splitscreen", "splitscreen"],
    [42, "splitscreen", "splitscreen"],
  ])("layoutType %s over %s gives %s", (sent, before, after) => {
    const update = apply({ ...initialPhoneState(), layoutType: before }, { layoutType: sent });
    expect(update?.state.layoutType).toBe(after);
  });

  it.each(["not json", "null", "[1]", "5", ""])("abandons the update for data %j", (data) => {
    expect(updatePhoneState(initialPhoneState(), data)).toBeNull();
  });

  it("ignores fields it does not know", () => {
    expect(apply(initialPhoneState(), { battery: 3 })).toEqual({
      state: initialPhoneState(),
      rotationChanged: false,
      announce: false,
    });
  });
});

describe("updatePhoneState reporting", () => {
  it.each<[string, Partial<PhoneState>, boolean, boolean]>([
    // [case, reported change, rotation changed, announced]
    ["identical state", {}, false, false],
    ["deviceOS only", { deviceOS: "Android" }, false, false],
    ["resolutionW only", { resolutionW: 720 }, false, true],
    ["orientation", { orientation: "landscapeLeft" }, true, true],
    ["screenCapture", { screenCapture: true }, true, true],
    ["layoutType", { layoutType: "splitscreen" }, false, true],
    ["role", { role: "secondary" }, false, true],
    ["gameMode", { gameMode: true }, false, true],
    ["streamScreen", { streamScreen: "renderTexture" }, false, true],
    ["deviceType", { deviceType: "tablet" }, false, true],
    ["resolutionH", { resolutionH: 1 }, false, true],
    ["transcribing", { transcribing: true }, false, true],
  ])("%s", (_name, change, rotationChanged, announce) => {
    const update = apply(initialPhoneState(), { ...initialPhoneState(), ...change });
    expect(update).toMatchObject({ rotationChanged, announce });
    expect(update?.state).toEqual({ ...initialPhoneState(), ...change });
  });
});
