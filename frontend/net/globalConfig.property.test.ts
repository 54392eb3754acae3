import fc from "fast-check";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ConfigTableAnswer } from "./configTable";
import { jsonValueWithKeys } from "./testing/arbitraryJson";

const readConfigTable = vi.fn<() => Promise<ConfigTableAnswer>>();
vi.mock("./configTable", () => ({ readConfigTable: () => readConfigTable() }));

type GlobalConfigModule = typeof import("./globalConfig");
let config: GlobalConfigModule;

beforeEach(async () => {
  vi.resetModules();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  config = await import("./globalConfig");
});

const NAMES = ["backend_hostname", "next_maintenance", "toString"];

/** Rows as the service might send them: mostly name/value texts, sometimes anything at all. */
const row = fc.oneof(
  fc.record({
    name: fc.oneof(fc.constantFrom(...NAMES), fc.string(), fc.constant(null)),
    value: fc.oneof(fc.string(), fc.constant(null), jsonValueWithKeys(["name", "value"])),
  }),
  jsonValueWithKeys(["name", "value"]),
);

describe("hosted configuration rows, for any rows", () => {
  it("keep exactly the rows with a text name and a text value, the last of a name winning", async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(row, { maxLength: 8 }), async (rows) => {
        readConfigTable.mockResolvedValueOnce({ rows: rows as ConfigTableAnswer["rows"], error: null });
        const read = await config.fetchGlobalConfig(true);
        const expected = new Map<string, string>();
        for (const candidate of rows) {
          const { name, value } = (candidate ?? {}) as { name?: unknown; value?: unknown };
          if (typeof name === "string" && typeof value === "string") expected.set(name, value);
        }
        expect(read).toEqual(expected);
        expect(() => config.getNextMaintenance()).not.toThrow();
        expect(() => config.getBackendHostV6()).not.toThrow();
      }),
    );
  });
});
