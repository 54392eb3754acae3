import { describe, expect, it } from "vitest";
import { detectStorePlatform } from "./detectStorePlatform";

const IPHONE =
  "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1";
const IPAD_DESKTOP_MODE =
  "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15";
const ANDROID =
  "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36";
const WINDOWS_PHONE = "Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1; iPhone) Edge/15.15063";
const LINUX_TV =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";

describe("store platform", () => {
  it.each([
    { label: "an iPhone", userAgent: IPHONE, vendor: "", markers: {}, platform: "ios" },
    {
      label: "an iPod",
      userAgent: "Mozilla/5.0 (iPod touch; CPU iPhone OS 12_0)",
      vendor: "",
      markers: {},
      platform: "ios",
    },
    { label: "an iPad in desktop mode", userAgent: IPAD_DESKTOP_MODE, vendor: "", markers: {}, platform: "desktop" },
    { label: "an Android phone", userAgent: ANDROID, vendor: "", markers: {}, platform: "android" },
    {
      label: "an upper-case ANDROID agent",
      userAgent: "SOMETHING ANDROID 9",
      vendor: "",
      markers: {},
      platform: "android",
    },
    {
      label: "a lower-case iphone agent",
      userAgent: "my iphone browser",
      vendor: "",
      markers: {},
      platform: "desktop",
    },
    {
      label: "a Windows Phone with MSStream",
      userAgent: WINDOWS_PHONE,
      vendor: "",
      markers: { MSStream: {} },
      platform: "android",
    },
    { label: "this screen", userAgent: LINUX_TV, vendor: "", markers: {}, platform: "desktop" },
    {
      label: "no agent but an Android vendor",
      userAgent: "",
      vendor: "Android Inc.",
      markers: {},
      platform: "android",
    },
    {
      label: "only the Opera marker",
      userAgent: "",
      vendor: "",
      markers: { opera: "Opera/9.80 (iPhone)" },
      platform: "ios",
    },
    { label: "nothing at all", userAgent: "", vendor: "", markers: {}, platform: "desktop" },
  ])("$label is $platform", ({ userAgent, vendor, markers, platform }) => {
    expect(detectStorePlatform({ userAgent, vendor }, markers)).toBe(platform);
  });
});
