import { afterEach, describe, expect, it, vi } from "vitest";
import { buildConnectionState, encodeSessionPacket } from "./sessionPacket";

afterEach(() => vi.unstubAllGlobals());

describe("session packet", () => {
  it("carries the envelope keys in order, as compact JSON", () => {
    const text = encodeSessionPacket(
      "initwebrtc",
      "djA=",
      { privateIP: "10.0.0.2", publicIP: "198.51.100.1", screenIP: "abcdefABCDEF" },
      1700000000123,
    );
    expect(text).toBe(
      '{"id":"initwebrtc","data":"djA=","private_ip":"10.0.0.2","public_ip":"198.51.100.1",' +
        '"payload_time":1700000000123,"screen_ip":"abcdefABCDEF"}',
    );
  });
});

describe("connection-state report", () => {
  it("uses the reported viewport and decoder usage", () => {
    expect(JSON.stringify(buildConnectionState("secondary", { width: 1920, height: 2160 }, 0.25))).toBe(
      '{"role":"secondary","screenViewport":{"width":1920,"height":2160},' +
        '"supportedCompanions":["none","splitscreen"],"decoderUsage":0.25}',
    );
  });

  it.each([
    // [device pixel ratio, inner width, inner height, expected width, expected height]
    [2, 960.4, 540.3, 1921, 1081],
    [undefined, 1280, 720, 1280, 720],
    [1.5, 1001, 333, 1502, 500],
  ])("without a report, measures the window at ratio %s", (ratio, innerWidth, innerHeight, width, height) => {
    vi.stubGlobal("window", { devicePixelRatio: ratio, innerWidth, innerHeight });
    expect(buildConnectionState("primary", null, null)).toEqual({
      role: "primary",
      screenViewport: { width, height },
      supportedCompanions: ["none", "splitscreen"],
      decoderUsage: 0,
    });
  });
});
