// The listen socket's address: parameter order, form encoding, and the
// private IPs that only the split screen sends.
import { afterEach, describe, expect, it, vi } from "vitest";
import { buildListenAddress } from "./castScreenListenAddress";
import { NetworkIdentity } from "./networkIdentity";
import { encodeScreenDetails } from "./screenIdentity";

vi.mock("./globalConfig", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./globalConfig")>()),
  getBackendHost: () => "backend.example:8443",
}));

const base = { publicIP: "203.0.113.7", tabID: "tab 1", screenIP: "abcDEF123456" };

afterEach(() => NetworkIdentity.setPublicIPv6(""));

describe("buildListenAddress", () => {
  it("the home screen's address carries the parameters in order and no privateIPs", () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (X11; Linux) Plumo");
    NetworkIdentity.setPublicIPv6("2001:db8::1");
    const address = buildListenAddress({ ...base, privateIPs: [], splitScreen: false });
    expect(address.startsWith("wss://backend.example:8443/v2/castscreen/listen?")).toBe(true);
    const url = new URL(address);
    expect([...url.searchParams]).toEqual([
      ["sessionId", "screen"],
      ["deviceID", "Mozilla/5.0 (X11; Linux) Plumo"],
      ["publicIP", "203.0.113.7"],
      ["publicIPv6", "2001:db8::1"],
      ["tabID", "tab 1"],
      ["screenIP", "abcDEF123456"],
      ["details", encodeScreenDetails()],
      ["splitScreen", "false"],
    ]);
    expect(url.search).toContain("deviceID=Mozilla%2F5.0+%28X11%3B+Linux%29+Plumo");
    expect(url.search).toContain("publicIPv6=2001%3Adb8%3A%3A1");
  });

  it("the split screen's address adds the primary phone's IPs, joined with commas", () => {
    const url = new URL(buildListenAddress({ ...base, privateIPs: ["192.168.1.20", "10.0.0.3"], splitScreen: true }));
    expect(url.searchParams.get("splitScreen")).toBe("true");
    expect([...url.searchParams.keys()].at(-1)).toBe("privateIPs");
    expect(url.searchParams.get("privateIPs")).toBe("192.168.1.20,10.0.0.3");
  });
});
