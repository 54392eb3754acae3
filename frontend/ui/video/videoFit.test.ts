import { describe, expect, it } from "vitest";
import { initialPhoneState } from "../../net/phoneState";
import { buildVideoTransform } from "./buildVideoTransform";
import { computeVideoFit, type VideoFitInput } from "./videoFit";

describe("buildVideoTransform", () => {
  it.each([
    [0, 1, "none"],
    [90, 1, "rotate(90deg)"],
    [-90, 0.5, "rotate(-90deg) scale(0.5)"],
    [0, 0.8, "scale(0.8)"],
    [180, 1.25, "rotate(180deg) scale(1.25)"],
  ])("angle %d and scale %d give %s", (angle, scale, text) => {
    expect(buildVideoTransform(angle, scale)).toBe(text);
  });
});

describe("computeVideoFit", () => {
  const base: VideoFitInput = {
    phoneState: initialPhoneState(),
    ignoreRotation: false,
    videoSize: { width: 0, height: 0 },
    containerSize: { width: 1920, height: 1080 },
    devicePixelRatio: 1,
  };

  it("turns and fits a landscape phone with its sides swapped", () => {
    const fit = computeVideoFit({
      ...base,
      phoneState: { ...initialPhoneState(), orientation: "landscapeLeft", resolutionW: 1080, resolutionH: 2400 },
    });
    expect(fit.transform).toBe("rotate(90deg) scale(0.8)");
  });

  it("does not swap or turn when rotation is ignored", () => {
    const fit = computeVideoFit({
      ...base,
      ignoreRotation: true,
      phoneState: { ...initialPhoneState(), orientation: "landscapeLeft", resolutionW: 1080, resolutionH: 2400 },
    });
    expect(fit.transform).toBe("scale(0.45)");
  });

  it("falls back to the element's video size, then to one pixel", () => {
    expect(computeVideoFit({ ...base, videoSize: { width: 960, height: 540 } }).transform).toBe("scale(2)");
    expect(computeVideoFit(base).transform).toBe("scale(1080)");
  });

  it.each([
    [{ width: 960, height: 1080 }, 2, { width: 1920, height: 2160 }],
    [{ width: 100.4, height: 50.6 }, undefined, { width: 100, height: 51 }],
    [{ width: 333.3, height: 100 }, 1.5, { width: 500, height: 150 }],
  ])("container %o at ratio %s reports viewport %o", (containerSize, devicePixelRatio, viewport) => {
    expect(computeVideoFit({ ...base, containerSize, devicePixelRatio }).viewport).toEqual(viewport);
  });
});
