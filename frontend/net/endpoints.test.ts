import { beforeEach, describe, expect, it, vi } from "vitest";
import { checkPhoneExists, encodeQuery } from "./endpoints";
import { NetworkIdentity } from "./networkAddresses";
import { getScreenIdentifier } from "./screenIdentity";

const fetchMock = vi.fn<typeof fetch>();

beforeEach(() => {
  vi.stubGlobal("fetch", fetchMock);
  fetchMock.mockReset();
  NetworkIdentity.setPublicIPv6("");
});

describe("query encoding", () => {
  it("percent-encodes keys and values as URI components, empty values kept, order kept", () => {
    expect(
      encodeQuery([
        ["publicIP", "203.0.113.7"],
        ["publicIPv6", ""],
        ["deviceID", "Mozilla/5.0 (X11; Linux) a&b=c?d#e"],
        ["ip6", "2001:db8::1"],
      ]),
    ).toBe(
      "publicIP=203.0.113.7&publicIPv6=&deviceID=Mozilla%2F5.0%20(X11%3B%20Linux)%20a%26b%3Dc%3Fd%23e&ip6=2001%3Adb8%3A%3A1",
    );
  });
});

describe("presence check", () => {
  it.each([
    { status: 200, present: true },
    { status: 204, present: false },
    { status: 404, present: false },
    { status: 500, present: false },
  ])("HTTP $status counts as present: $present", async ({ status, present }) => {
    fetchMock.mockResolvedValue(new Response(null, { status }));
    await expect(checkPhoneExists("203.0.113.7", "192.168.1.20")).resolves.toBe(present);
  });

  it("asks the backend host with the four parameters in order, an empty IPv6 included", async () => {
    fetchMock.mockResolvedValue(new Response(null, { status: 200 }));
    await checkPhoneExists("203.0.113.7", "192.168.1.20");
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(
      `https://cast.plumo-backend.example/v2/exists?publicIP=203.0.113.7&privateIP=192.168.1.20&screenIP=${getScreenIdentifier()}&publicIPv6=`,
    );
    expect(init).toMatchObject({ credentials: "omit" });
  });

  it("sends the known public IPv6", async () => {
    NetworkIdentity.setPublicIPv6("2001:db8::1");
    fetchMock.mockResolvedValue(new Response(null, { status: 200 }));
    await checkPhoneExists("203.0.113.7", "192.168.1.20");
    expect(String(fetchMock.mock.calls[0][0])).toMatch(/&publicIPv6=2001%3Adb8%3A%3A1$/);
  });

  it("fails when the request fails", async () => {
    fetchMock.mockRejectedValue(new TypeError("Failed to fetch"));
    await expect(checkPhoneExists("203.0.113.7", "192.168.1.20")).rejects.toThrow("Failed to fetch");
  });
});
