import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ConfigTableAnswer } from "../net/configTable";

const readConfigTable = vi.fn<() => Promise<ConfigTableAnswer>>();
vi.mock("../net/configTable", () => ({ readConfigTable: () => readConfigTable() }));

let provider: typeof import("./GlobalConfigProvider");
const ok: ConfigTableAnswer = { rows: [{ name: "a", value: "1" }], error: null };
const refused: ConfigTableAnswer = { rows: null, error: { message: "denied" } };

function Probe() {
  const { isReady, configVersion } = provider.useGlobalConfig();
  return <div role="status">{`${isReady} ${configVersion}`}</div>;
}
const shown = () => screen.getByRole("status").textContent;
const mount = () =>
  render(
    <provider.GlobalConfigProvider>
      <Probe />
    </provider.GlobalConfigProvider>,
  );
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(async () => {
  vi.useFakeTimers();
  vi.resetModules();
  readConfigTable.mockReset();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  provider = await import("./GlobalConfigProvider");
});

afterEach(() => {
  vi.useRealTimers();
});

describe("configuration provider", () => {
  it("is not ready until the first read ends, then raises the version", async () => {
    let answer!: (value: ConfigTableAnswer) => void;
    readConfigTable.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    mount();
    expect(shown()).toBe("false 0");
    await act(async () => answer(ok));
    expect(shown()).toBe("true 1");
  });

  it("is ready, with no version raised, when the first read throws", async () => {
    const failure = new TypeError("Failed to fetch");
    readConfigTable.mockRejectedValueOnce(failure);
    mount();
    await advance(0);
    expect(shown()).toBe("true 0");
    expect(console.warn).toHaveBeenCalledWith("[GlobalConfigProvider] Failed to fetch global configuration", failure);
  });

  it("refreshes every five minutes, raising the version after refused reads too, not after failed ones", async () => {
    readConfigTable.mockResolvedValueOnce(ok).mockResolvedValueOnce(refused);
    mount();
    await advance(0);
    expect(shown()).toBe("true 1");

    await advance(300_000 - 1);
    expect(readConfigTable).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(readConfigTable).toHaveBeenCalledTimes(2);
    expect(shown()).toBe("true 2");

    const failure = new TypeError("Failed to fetch");
    readConfigTable.mockRejectedValueOnce(failure);
    await advance(300_000);
    expect(shown()).toBe("true 2");
    expect(console.warn).toHaveBeenCalledWith("[GlobalConfigProvider] Periodic refresh failed", failure);

    readConfigTable.mockResolvedValueOnce(ok);
    await advance(300_000);
    expect(shown()).toBe("true 3");
  });

  it("stops refreshing at unmount", async () => {
    readConfigTable.mockResolvedValue(ok);
    const view = mount();
    await advance(0);
    view.unmount();
    await advance(3_000_000);
    expect(readConfigTable).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["refused", () => readConfigTable.mockResolvedValueOnce(refused)],
    ["failing outright", () => readConfigTable.mockRejectedValueOnce(new TypeError("Failed to fetch"))],
  ])("reads again every 3 s while the first reads are %s, until one succeeds", async (_label, fail) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    fail();
    fail();
    fail();
    readConfigTable.mockResolvedValue(ok);
    mount();
    await advance(0);
    expect(shown()).toMatch(/^true /);
    for (let reads = 2; reads <= 4; reads++) {
      await advance(2999);
      expect(readConfigTable).toHaveBeenCalledTimes(reads - 1);
      await advance(1);
      expect(readConfigTable).toHaveBeenCalledTimes(reads);
    }
    await advance(200_000);
    expect(readConfigTable).toHaveBeenCalledTimes(4); // no retry after the success; the refresh is at 300 s
    expect(console.log).toHaveBeenCalledWith("[GlobalConfigProvider] Retrying the configuration read in 3000 ms");
  });
});
