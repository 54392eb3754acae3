import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ConfigTableAnswer } from "../net/configTable";

const readConfigTable = vi.fn<() => Promise<ConfigTableAnswer>>();
vi.mock("../net/configTable", () => ({ readConfigTable: () => readConfigTable() }));

type Modules = typeof import("../net/networkIdentity") &
  typeof import("../net/globalConfig") &
  typeof import("./usePublicIP");
let m: Modules;
const fetchMock = vi.fn<typeof fetch>();

const json = (body: unknown) => new Response(JSON.stringify(body));
const V4_URL = "https://cast.plumo-backend.example/v2/myip";
const V6_URL = "https://v6-cast.plumo-backend.example/v2/myip";

function answerBy(table: Record<string, () => Promise<Response>>) {
  fetchMock.mockImplementation((url) => table[String(url)]());
}

beforeEach(async () => {
  vi.resetModules();
  fetchMock.mockReset();
  vi.stubGlobal("fetch", fetchMock);
  m = {
    ...(await import("../net/networkIdentity")),
    ...(await import("../net/globalConfig")),
    ...(await import("./usePublicIP")),
  };
});

async function mountWatcher() {
  const view = renderHook(() => m.usePublicIP());
  await act(async () => {});
  return view;
}

describe("public address discovery", () => {
  it("starts loading, then holds the trimmed IPv4 and IPv6", async () => {
    answerBy({
      [V4_URL]: async () => json({ ip: " 203.0.113.7\n" }),
      [V6_URL]: async () => json({ ip: "\t2001:db8::1 " }),
    });
    const view = renderHook(() => m.usePublicIP());
    expect(view.result.current).toEqual({ ip: null, loading: true, error: null });
    await act(async () => {});
    expect(view.result.current).toEqual({ ip: "203.0.113.7", loading: false, error: null });
    expect(m.NetworkIdentity.getPublicIPv4()).toBe("203.0.113.7");
    expect(m.NetworkIdentity.getPublicIPv6()).toBe("2001:db8::1");
  });

  it("reads an answer without ip as an empty address, not an error, whatever the status", async () => {
    answerBy({
      [V4_URL]: async () => new Response("{}", { status: 503 }),
      [V6_URL]: async () => json({}),
    });
    const view = await mountWatcher();
    expect(view.result.current).toEqual({ ip: "", loading: false, error: null });
    expect(m.NetworkIdentity.getPublicIPv6()).toBe("");
  });

  it.each([
    { label: "a network failure", answer: async () => Promise.reject(new TypeError("Failed to fetch")) },
    { label: "a body that is not JSON", answer: async () => new Response("<html>") },
  ])("reports $label of the IPv4 probe and keeps the earlier values", async ({ answer }) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    m.NetworkIdentity.setPublicIPv4("198.51.100.1");
    answerBy({ [V4_URL]: answer, [V6_URL]: async () => json({ ip: "2001:db8::1" }) });
    const view = await mountWatcher();
    expect(view.result.current).toEqual({ ip: null, loading: false, error: "Failed to fetch IP address" });
    expect(m.NetworkIdentity.getPublicIPv4()).toBe("198.51.100.1");
    expect(error.mock.calls[0][0]).toBe("IP fetch error:");
  });

  it("keeps an earlier IPv6 when the IPv6 probe fails", async () => {
    m.NetworkIdentity.setPublicIPv6("2001:db8::9");
    answerBy({
      [V4_URL]: async () => json({ ip: "203.0.113.7" }),
      [V6_URL]: async () => Promise.reject(new TypeError("Failed to fetch")),
    });
    const view = await mountWatcher();
    expect(view.result.current.ip).toBe("203.0.113.7");
    expect(m.NetworkIdentity.getPublicIPv6()).toBe("2001:db8::9");
  });

  it("makes a single request when the backend host is on another domain", async () => {
    readConfigTable.mockResolvedValue({
      rows: [{ name: "backend_hostname", value: "cast.other.example" }],
      error: null,
    });
    await m.fetchGlobalConfig();
    fetchMock.mockResolvedValue(json({ ip: "203.0.113.7" }));
    await mountWatcher();
    expect(fetchMock.mock.calls.map((call) => call[0])).toEqual(["https://cast.other.example/v2/myip"]);
  });
});

describe("retries after a failed discovery", () => {
  afterEach(() => vi.useRealTimers());

  it("asks again on the retry schedule until the backend answers, then stops", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    let backendUp = false;
    fetchMock.mockImplementation(async (url) => {
      if (!backendUp) throw new TypeError("Failed to fetch");
      return String(url) === V4_URL ? json({ ip: "203.0.113.7" }) : json({});
    });
    const v4Requests = () => fetchMock.mock.calls.filter((call) => String(call[0]) === V4_URL).length;
    const view = renderHook(() => m.usePublicIP());
    await act(async () => {});
    expect(view.result.current.error).toBe("Failed to fetch IP address");
    for (let attempt = 2; attempt <= 5; attempt++) {
      await act(async () => void (await vi.advanceTimersByTimeAsync(2999)));
      expect(v4Requests()).toBe(attempt - 1);
      await act(async () => void (await vi.advanceTimersByTimeAsync(1)));
      expect(v4Requests()).toBe(attempt);
    }
    backendUp = true;
    await act(async () => void (await vi.advanceTimersByTimeAsync(3000)));
    expect(view.result.current).toEqual({ ip: "203.0.113.7", loading: false, error: null });
    await act(async () => void (await vi.advanceTimersByTimeAsync(60000)));
    expect(v4Requests()).toBe(6);
    expect(console.log).toHaveBeenCalledWith("Retrying the IP fetch in 3000 ms");
  });

  it("schedules nothing more once unmounted", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    fetchMock.mockRejectedValue(new TypeError("Failed to fetch"));
    const view = renderHook(() => m.usePublicIP());
    await act(async () => {});
    const requests = fetchMock.mock.calls.length;
    view.unmount();
    await vi.advanceTimersByTimeAsync(60000);
    expect(fetchMock.mock.calls.length).toBe(requests);
  });
});

describe("network events", () => {
  it("reports going offline and discovers again when back online", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    answerBy({ [V4_URL]: async () => json({ ip: "203.0.113.7" }), [V6_URL]: async () => json({}) });
    const view = await mountWatcher();

    act(() => void window.dispatchEvent(new Event("offline")));
    expect(view.result.current).toEqual({ ip: "203.0.113.7", loading: false, error: "Network offline" });

    answerBy({ [V4_URL]: async () => json({ ip: "203.0.113.8" }), [V6_URL]: async () => json({}) });
    act(() => void window.dispatchEvent(new Event("online")));
    expect(view.result.current).toEqual({ ip: "203.0.113.7", loading: true, error: null });
    await act(async () => {});
    expect(view.result.current).toEqual({ ip: "203.0.113.8", loading: false, error: null });
  });

  it("stops listening at unmount, while a discovery in flight still writes the address", async () => {
    let answer!: (response: Response) => void;
    fetchMock.mockImplementation((url) =>
      String(url) === V4_URL ? new Promise<Response>((resolve) => (answer = resolve)) : Promise.resolve(json({})),
    );
    const view = renderHook(() => m.usePublicIP());
    view.unmount();
    answer(json({ ip: "203.0.113.9" }));
    await act(async () => {});
    expect(m.NetworkIdentity.getPublicIPv4()).toBe("203.0.113.9");

    window.dispatchEvent(new Event("online"));
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});
