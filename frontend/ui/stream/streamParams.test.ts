import { describe, expect, it } from "vitest";
import { isValidStreamParams, parseStreamParams } from "./streamParams";

describe("stream parameters", () => {
  it.each([
    ["ip=10.0.0.2&port=3001&deviceType=phone&ts=1700000000000", true],
    ["ip=10.0.0.2&port=3001&deviceType=phone&ts=1700000000000&token=a%2Bb&room_id=r1", true],
    ["ip=10.0.0.2&port=3001&deviceType=phone", false],
    ["ip=10.0.0.2&port=abc&deviceType=phone&ts=1", false],
    ["port=3001&deviceType=phone&ts=1", false],
    ["ip=10.0.0.2&port=3001&ts=1", false],
    ["ip=10.0.0.2&port=0&deviceType=phone&ts=1", false],
  ])("%s is valid: %s", (query, valid) => {
    expect(isValidStreamParams(parseStreamParams(new URLSearchParams(query)))).toBe(valid);
  });

  it("reads every field, decoding the token", () => {
    expect(
      parseStreamParams(
        new URLSearchParams("ip=10.0.0.2&port=3001&deviceType=tablet&ts=42&token=a%2Bb%2F%3D&room_id=r"),
      ),
    ).toEqual({ ip: "10.0.0.2", port: 3001, deviceType: "tablet", ts: 42, token: "a+b/=", room_id: "r" });
  });

  it("reads missing and malformed values as empty or zero", () => {
    expect(parseStreamParams(new URLSearchParams("port=12x&ts="))).toEqual({
      ip: "",
      port: 0,
      deviceType: "",
      ts: 0,
      token: "",
      room_id: "",
    });
  });
});
