import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NetworkIdentity } from "../../net/networkIdentity";
import { dropPairGrantPrefetch, prefetchPairGrant } from "../../net/pairGrantPrefetch";
import { usePairGrant } from "./usePairGrant";

const NOW_MS = Date.UTC(2030, 4, 1, 12, 0, 0, 400);
const NOW_S = Math.floor(NOW_MS / 1000);
const ISSUE_URL = "https://cast.plumo-backend.example/v2/pair/qr/issue";
const fetchMock = vi.fn<typeof fetch>();

const grant = (qr: string, expiresInS: number) =>
  new Response(JSON.stringify({ qr_url: qr, expires_at: NOW_S + expiresInS }));
const sentBodies = () => fetchMock.mock.calls.map((call) => JSON.parse(String(call[1]?.body)));
const flush = () => act(async () => {});
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(() => {
  vi.useFakeTimers({ now: NOW_MS });
  vi.stubGlobal("fetch", fetchMock);
  fetchMock.mockReset();
  NetworkIdentity.setPublicIPv4("203.0.113.7");
  NetworkIdentity.setPublicIPv6("");
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  dropPairGrantPrefetch();
  vi.useRealTimers();
});

describe("pair grant watcher", () => {
  it("requests a grant, holds it, and asks again 30 s before it expires", async () => {
    fetchMock.mockResolvedValueOnce(grant("https://pair/1", 100)).mockResolvedValueOnce(grant("https://pair/2", 100));
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    expect(view.result.current.loading).toBe(true);
    await flush();
    expect(view.result.current).toEqual({
      qrUrl: "https://pair/1",
      expiresAt: NOW_S + 100,
      loading: false,
      error: null,
    });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(ISSUE_URL);
    expect(init).toMatchObject({ method: "POST", headers: { "Content-Type": "application/json" } });

    await advance(70_000 - 1);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(view.result.current.qrUrl).toBe("https://pair/2");
  });

  it("leaves publicIPv6 out of the body when it is empty, and sends it when known", async () => {
    fetchMock.mockImplementation(async () => grant("https://pair/1", 100));
    renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    NetworkIdentity.setPublicIPv6("2001:db8::1");
    await advance(70_000);
    const screenID = sentBodies()[0].screenID;
    expect(sentBodies()).toEqual([
      { screenID, publicIP: "203.0.113.7" },
      { screenID, publicIP: "203.0.113.7", publicIPv6: "2001:db8::1" },
    ]);
    expect(Object.keys(sentBodies()[1])).toEqual(["screenID", "publicIP", "publicIPv6"]);
  });

  it.each([
    {
      label: "an HTTP failure",
      answer: async () => new Response("", { status: 500 }),
      text: "pair grant issue failed: HTTP 500",
    },
    {
      label: "a network failure",
      answer: async () => Promise.reject(new TypeError("Failed to fetch")),
      text: "Failed to fetch",
    },
    { label: "a failure that is not an error", answer: async () => Promise.reject("offline"), text: "offline" },
    ...[
      { body: "null", shape: "a null body" },
      { body: "{}", shape: "an empty object" },
      { body: "[]", shape: "a list" },
      { body: '{"qr_url":42,"expires_at":1}', shape: "an address that is not text" },
      { body: '{"qr_url":"","expires_at":1}', shape: "an empty address" },
    ].map(({ body, shape }) => ({
      label: `a success answer with ${shape}`,
      answer: async () => new Response(body),
      text: "pair grant issue failed: the answer holds no qr_url",
    })),
    {
      label: "a success answer that is not JSON",
      answer: async () => new Response("<html>"),
      text: expect.stringContaining("JSON"),
    },
  ])("after $label clears the grant, keeps the error and retries 5 s later", async ({ answer, text }) => {
    fetchMock.mockResolvedValueOnce(grant("https://pair/1", 35)).mockImplementationOnce(answer);
    fetchMock.mockResolvedValueOnce(grant("https://pair/3", 100));
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    await advance(5000);
    expect(view.result.current.qrUrl).toBeNull();
    expect(view.result.current.expiresAt).toBeNull();
    expect(view.result.current.loading).toBe(false);
    expect(view.result.current.error).toBeInstanceOf(Error);
    expect(view.result.current.error?.message).toEqual(text);
    expect(console.warn).toHaveBeenCalledWith("[usePairGrant] fetch failed", expect.anything());

    await advance(4999);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    await advance(1);
    expect(view.result.current).toMatchObject({ qrUrl: "https://pair/3", error: null });
  });

  it("keeps the shown address while a refresh is running", async () => {
    let answer!: (response: Response) => void;
    fetchMock
      .mockResolvedValueOnce(grant("https://pair/1", 35))
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    await advance(5000);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(view.result.current.qrUrl).toBe("https://pair/1");
    answer(grant("https://pair/2", 100));
    await flush();
    expect(view.result.current.qrUrl).toBe("https://pair/2");
  });

  it("sends nothing while disabled (not loading) or without a public IP (still loading)", async () => {
    const disabled = renderHook(() => usePairGrant("203.0.113.7", false));
    const noAddress = renderHook(() => usePairGrant(null));
    const emptyAddress = renderHook(() => usePairGrant(""));
    await advance(60_000);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(disabled.result.current.loading).toBe(false);
    expect(noAddress.result.current.loading).toBe(true);
    expect(emptyAddress.result.current.loading).toBe(true);
  });

  it("retries every 5 s while NetworkIdentity has no public IPv4 yet", async () => {
    NetworkIdentity.setPublicIPv4("");
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    expect(view.result.current.error?.message).toBe("publicIP not yet available");
    expect(fetchMock).not.toHaveBeenCalled();
    NetworkIdentity.setPublicIPv4("203.0.113.7");
    fetchMock.mockResolvedValue(grant("https://pair/1", 100));
    await advance(5000);
    expect(view.result.current.qrUrl).toBe("https://pair/1");
  });

  it.each([
    { label: "expires 30 days ahead", expiresAt: NOW_S + 30 * 24 * 3600 },
    { label: "gives its expiry in milliseconds", expiresAt: NOW_MS + 100_000 },
  ])("a grant that $label is refreshed at the longest timer delay, not at once", async ({ expiresAt }) => {
    fetchMock.mockImplementation(
      async () => new Response(JSON.stringify({ qr_url: "https://pair/1", expires_at: expiresAt })),
    );
    renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    await advance(2 ** 31 - 2);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it("asks at once when the public IP changes mid-request; the last answer sets state and the one timer", async () => {
    const answers: Array<(response: Response) => void> = [];
    fetchMock.mockImplementation(() => new Promise((resolve) => answers.push(resolve)));
    const view = renderHook(({ ip }) => usePairGrant(ip), { initialProps: { ip: "203.0.113.7" } });
    await flush();
    view.rerender({ ip: "203.0.113.8" });
    await flush();
    expect(fetchMock).toHaveBeenCalledTimes(2);

    answers[1](grant("https://pair/new", 40));
    await flush();
    answers[0](grant("https://pair/old", 100));
    await flush();
    expect(view.result.current.qrUrl).toBe("https://pair/old");

    // Only the old answer's timer (70 s) is pending; the new answer's (10 s) was replaced.
    await advance(69_999);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    await advance(1);
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it("stops at unmount and ignores answers that arrive later", async () => {
    let answer!: (response: Response) => void;
    fetchMock.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    view.unmount();
    answer(grant("https://pair/1", 100));
    await advance(600_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it("schedules nothing from an answer that arrives after it was disabled", async () => {
    let answer!: (response: Response) => void;
    fetchMock.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const view = renderHook(({ enabled }) => usePairGrant("203.0.113.7", enabled), {
      initialProps: { enabled: true },
    });
    await flush();
    view.rerender({ enabled: false });
    answer(grant("https://pair/1", 100));
    await advance(600_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});

describe("pair grant asked before the watcher starts", () => {
  it("the first request takes the grant prefetched for the same public IP; refreshes ask the backend", async () => {
    let answer!: (response: Response) => void;
    fetchMock
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)))
      .mockResolvedValueOnce(grant("https://pair/2", 100));
    prefetchPairGrant("203.0.113.7");
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    answer(grant("https://pair/1", 100));
    await flush();
    expect(view.result.current).toMatchObject({ qrUrl: "https://pair/1", expiresAt: NOW_S + 100 });

    await advance(70_000);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(view.result.current.qrUrl).toBe("https://pair/2");
  });

  it("a failed prefetch is the watcher's failure: it keeps the error and retries 5 s later", async () => {
    fetchMock.mockResolvedValueOnce(new Response("", { status: 503 }));
    fetchMock.mockResolvedValueOnce(grant("https://pair/1", 100));
    prefetchPairGrant("203.0.113.7");
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    expect(view.result.current.error?.message).toBe("pair grant issue failed: HTTP 503");
    await advance(5000);
    expect(view.result.current).toMatchObject({ qrUrl: "https://pair/1", error: null });
  });

  it.each([
    { label: "made for another public IP", prefetch: () => prefetchPairGrant("203.0.113.8") },
    { label: "already taken by another watcher", prefetch: () => prefetchPairGrant("203.0.113.7"), takenFirst: true },
    {
      label: "dropped by its asker",
      prefetch: () => {
        prefetchPairGrant("203.0.113.7");
        dropPairGrantPrefetch();
      },
    },
  ])("a prefetch $label is not used: the watcher asks for its own", async ({ prefetch, takenFirst }) => {
    fetchMock.mockResolvedValueOnce(grant("https://pair/prefetched", 100));
    fetchMock.mockResolvedValueOnce(grant("https://pair/own", 100));
    fetchMock.mockResolvedValueOnce(grant("https://pair/own", 100));
    prefetch();
    if (takenFirst) renderHook(() => usePairGrant("203.0.113.7"));
    const view = renderHook(() => usePairGrant("203.0.113.7"));
    await flush();
    expect(view.result.current.qrUrl).toBe("https://pair/own");
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});
