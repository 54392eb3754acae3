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
});
