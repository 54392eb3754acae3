import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fetchIceServers } from "./iceServers";

vi.mock("./globalConfig", () => ({ getBackendHost: () => "cast.example.test" }));
vi.mock("./settings", () => ({ settings: { stunUrl: "stun:stun.example.test:3478" } }));

const DEFAULT_LIST = [{ urls: "stun:stun.example.test:3478" }];
const TWILIO_LIST = [
  { urls: "stun:global.stun.example.test:3478" },
  { urls: "turn:global.turn.example.test:3478?transport=udp", username: "u", credential: "c" },
];

let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  fetchMock = vi.fn();
  vi.stubGlobal("fetch", fetchMock);
});
afterEach(() => vi.unstubAllGlobals());

const jsonResponse = (status: number, body: unknown) =>
  new Response(typeof body === "string" ? body : JSON.stringify(body), { status });

describe("ICE server list", () => {
  it("asks the backend with the trimmed token and passes its list through unchanged", async () => {
    fetchMock.mockResolvedValue(jsonResponse(200, { ice_servers: TWILIO_LIST, ttl: "86400" }));
    expect(await fetchIceServers("  tok-1 ")).toEqual(TWILIO_LIST);
    expect(fetchMock).toHaveBeenCalledWith("https://cast.example.test/twilio/nts", {
      credentials: "omit",
      headers: { Authorization: "Bearer tok-1" },
    });
  });

  it.each([
    ["a 401 answer", () => jsonResponse(401, { ice_servers: TWILIO_LIST })],
    ["an empty list", () => jsonResponse(200, { ice_servers: [] })],
    ["a list that is not a list", () => jsonResponse(200, { ice_servers: "stun:x" })],
    ["a body that is not JSON", () => jsonResponse(200, "<html>")],
    ["a JSON null body", () => jsonResponse(200, "null")],
    ["a network failure", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("falls back to the default STUN entry on %s", async (_name, answer) => {
    fetchMock.mockImplementation(answer);
    expect(await fetchIceServers("tok")).toEqual(DEFAULT_LIST);
  });

  it.each(["", "   "])("makes no request for the token %j", async (token) => {
    expect(await fetchIceServers(token)).toEqual(DEFAULT_LIST);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
