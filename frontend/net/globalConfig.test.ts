import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ConfigTableAnswer } from "./configTable";

const readConfigTable = vi.fn<() => Promise<ConfigTableAnswer>>();
vi.mock("./configTable", () => ({ readConfigTable: () => readConfigTable() }));

type GlobalConfigModule = typeof import("./globalConfig");
let config: GlobalConfigModule;

const rows = (...pairs: Array<[string | null, string | null]>): ConfigTableAnswer => ({
  rows: pairs.map(([name, value]) => ({ name, value })),
  error: null,
});
const refused: ConfigTableAnswer = { rows: null, error: { message: "permission denied" } };

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

beforeEach(async () => {
  vi.resetModules();
  readConfigTable.mockReset();
  config = await import("./globalConfig");
});

describe("backend host selection", () => {
  it.each([
    { flag: "true", override: undefined, host: "cast.plumo-backend.example" },
    { flag: "TRUE", override: undefined, host: "cast.plumo-backend.example" },
    { flag: "false", override: undefined, host: "staging.plumo-backend.example" },
    { flag: "", override: undefined, host: "staging.plumo-backend.example" },
    { flag: "yes", override: undefined, host: "staging.plumo-backend.example" },
    { flag: "true", override: "", host: "cast.plumo-backend.example" },
    { flag: "true", override: " other.example.org ", host: " other.example.org " },
    { flag: "false", override: "edge.plumo-backend.example", host: "edge.plumo-backend.example" },
  ])("flag $flag with override $override uses $host", async ({ flag, override, host }) => {
    vi.stubEnv("VITE_PRODUCTION", flag);
    if (override !== undefined) {
      readConfigTable.mockResolvedValue(rows(["backend_hostname", override]));
      await config.fetchGlobalConfig();
    }
    expect(config.getBackendHost()).toBe(host);
  });

  it.each([
    { override: undefined, v6: "v6-cast.plumo-backend.example" },
    { override: "edge_2.plumo-backend.example", v6: "v6-edge_2.plumo-backend.example" },
    { override: "v6-cast.plumo-backend.example", v6: "" },
    { override: "a.b.plumo-backend.example", v6: "" },
    { override: "cast.other.example", v6: "" },
    { override: "cast.plumo-backend.example.evil.example", v6: "" },
    { override: "castXplumo-backend.example", v6: "" },
    { override: "127.0.0.1:47443", v6: "" },
  ])("IPv6 twin of $override is '$v6'", async ({ override, v6 }) => {
    if (override !== undefined) {
      readConfigTable.mockResolvedValue(rows(["backend_hostname", override]));
      await config.fetchGlobalConfig();
    }
    expect(config.getBackendHostV6()).toBe(v6);
  });

  it("uses the build default while the first read is in flight, and the override after it", async () => {
    const answer = deferred<ConfigTableAnswer>();
    readConfigTable.mockReturnValue(answer.promise);
    const reading = config.fetchGlobalConfig();
    expect(config.getBackendHost()).toBe("cast.plumo-backend.example");
    answer.resolve(rows(["backend_hostname", "edge.plumo-backend.example"]));
    await reading;
    expect(config.getBackendHost()).toBe("edge.plumo-backend.example");
  });
});

describe("configuration cache", () => {
  it("reads the table once without force and every time with it", async () => {
    readConfigTable.mockResolvedValue(rows(["a", "1"]));
    await config.fetchGlobalConfig();
    await config.fetchGlobalConfig();
    expect(readConfigTable).toHaveBeenCalledTimes(1);
    await config.fetchGlobalConfig(true);
    expect(readConfigTable).toHaveBeenCalledTimes(2);
  });

  it("skips rows with a null name or value and lets a later row win", async () => {
    readConfigTable.mockResolvedValue(rows(["a", "1"], [null, "x"], ["b", null], ["a", "2"]));
    const map = await config.fetchGlobalConfig();
    expect([...map]).toEqual([["a", "2"]]);
    expect(config.getGlobalConfigValue("b")).toBeUndefined();
  });

  // Found by the property test: a row {} was kept as undefined => undefined.
  it("skips rows without a text name and a text value", async () => {
    const odd = [{}, null, { name: "n", value: 5 }, { name: 7, value: "x" }, { name: "c", value: "3" }];
    readConfigTable.mockResolvedValue({ rows: odd as ConfigTableAnswer["rows"], error: null });
    expect([...(await config.fetchGlobalConfig())]).toEqual([["c", "3"]]);
  });

  it("replaces the cache whole on each successful read", async () => {
    readConfigTable.mockResolvedValueOnce(rows(["a", "1"], ["b", "2"])).mockResolvedValueOnce(rows(["b", "3"]));
    await config.fetchGlobalConfig();
    await config.fetchGlobalConfig(true);
    expect(config.getGlobalConfigValue("a")).toBeUndefined();
    expect(config.getGlobalConfigValue("b")).toBe("3");
  });

  it("keeps and answers the previous cache when the service refuses the read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    readConfigTable.mockResolvedValueOnce(rows(["a", "1"])).mockResolvedValueOnce(refused);
    await config.fetchGlobalConfig();
    const answer = await config.fetchGlobalConfig(true);
    expect(answer.get("a")).toBe("1");
    expect(config.getGlobalConfigValue("a")).toBe("1");
    expect(warn).toHaveBeenCalledWith("[globalConfig] Failed to fetch global configuration", refused.error);
  });

  it("answers an empty map and keeps no cache when the first read is refused", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    readConfigTable.mockResolvedValueOnce(refused).mockResolvedValueOnce(rows(["a", "1"]));
    expect((await config.fetchGlobalConfig()).size).toBe(0);
    expect(config.getGlobalConfigValue("a")).toBeUndefined();
    await config.fetchGlobalConfig();
    expect(readConfigTable).toHaveBeenCalledTimes(2);
  });

  it("lets the last overlapping read to complete win", async () => {
    const first = deferred<ConfigTableAnswer>();
    const second = deferred<ConfigTableAnswer>();
    readConfigTable.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const a = config.fetchGlobalConfig(true);
    const b = config.fetchGlobalConfig(true);
    second.resolve(rows(["k", "second"]));
    await b;
    first.resolve(rows(["k", "first"]));
    await a;
    expect(config.getGlobalConfigValue("k")).toBe("first");
  });

  it("passes on a read that throws", async () => {
    readConfigTable.mockRejectedValue(new TypeError("Failed to fetch"));
    await expect(config.fetchGlobalConfig()).rejects.toThrow("Failed to fetch");
  });
});

describe("next maintenance", () => {
  it.each([
    { value: undefined, expected: null },
    { value: "", expected: null },
    { value: "   ", expected: null },
    { value: " 2030-05-01T02:00:00Z\n", expected: Date.UTC(2030, 4, 1, 2) },
    { value: "2030-05-01T02:00:00 utc", expected: Date.UTC(2030, 4, 1, 2) },
  ])("value $value gives $expected", async ({ value, expected }) => {
    if (value !== undefined) {
      readConfigTable.mockResolvedValue(rows(["next_maintenance", value]));
      await config.fetchGlobalConfig();
    }
    expect(config.getNextMaintenance()?.getTime() ?? null).toBe(expected);
  });

  it("logs an unparseable value and treats it as none", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    readConfigTable.mockResolvedValue(rows(["next_maintenance", "next tuesday"]));
    await config.fetchGlobalConfig();
    expect(config.getNextMaintenance()).toBeNull();
    expect(warn).toHaveBeenCalledWith("[globalConfig] Could not parse next_maintenance value:", "next tuesday");
  });
});
