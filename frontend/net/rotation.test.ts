import { describe, expect, it } from "vitest";
import { computeRotation, isLandscapeOrientation, nativeRotationDegrees } from "./rotation";

describe("rotation rule", () => {
  it.each([
    // [orientation, page angle without capture, with capture, native without, native with]
    ["portrait", 0, 0, 0, 0],
    ["fullScreen", 0, 0, 0, 0],
    ["portraitUpsideDown", 180, 0, -180, 0],
    ["landscapeLeft", 90, -90, -90, 90],
    ["landscapeRight", -90, 90, 90, -90],
    ["sideways", -90, 90, 90, -90],
  ])("%s", (orientation, pageOff, pageOn, nativeOff, nativeOn) => {
    expect(computeRotation({ orientation, screenCapture: false })).toBe(pageOff);
    expect(computeRotation({ orientation, screenCapture: true })).toBe(pageOn);
    expect(Object.is(nativeRotationDegrees({ orientation, screenCapture: false }), nativeOff)).toBe(true);
    expect(Object.is(nativeRotationDegrees({ orientation, screenCapture: true }), nativeOn)).toBe(true);
    expect(computeRotation({ orientation, screenCapture: false }, true)).toBe(0);
  });

  it.each([
    ["landscapeLeft", true],
    ["landscapeRight", true],
    ["portrait", false],
    ["portraitUpsideDown", false],
  ])("isLandscapeOrientation(%s) is %s", (orientation, landscape) => {
    expect(isLandscapeOrientation(orientation)).toBe(landscape);
  });
});
