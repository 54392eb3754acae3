import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ConfigTableAnswer } from "../net/configTable";

const readConfigTable = vi.fn<() => Promise<ConfigTableAnswer>>();
vi.mock("../net/configTable", () => ({ readConfigTable: () => readConfigTable() }));
vi.mock("./pageAddress", () => ({ setPageAddress: vi.fn() }));
// Stand-ins for the screens: the gate is what is tested here.
vi.mock("./home/HomePage", () => ({ HomePage: () => <p>home screen</p> }));
vi.mock("./stream/StreamPage", () => ({ StreamPage: () => <p>stream screen</p> }));

const NOW = Date.UTC(2030, 4, 1, 12, 0, 0);
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const maintenanceIn = (ms: number): ConfigTableAnswer => ({
  rows: [{ name: "next_maintenance", value: new Date(NOW + ms).toISOString() }],
  error: null,
});
const noMaintenance: ConfigTableAnswer = { rows: [], error: null };

const BLOCKED_HEADING = "Plumo is undergoing maintenance";
const banner = () => screen.queryByRole("status")?.textContent ?? null;
const blocked = () => screen.queryByText(BLOCKED_HEADING) !== null;
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

async function showApp(hash: string) {
  window.location.hash = hash;
  const { App } = await import("./App");
  render(<App />);
  await advance(0);
}

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  vi.resetModules();
  readConfigTable.mockReset();
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("maintenance gate", () => {
  it("shows the home screen alone without maintenance", async () => {
    readConfigTable.mockResolvedValue(noMaintenance);
    await showApp("#/");
    expect(screen.getByText("home screen")).toBeTruthy();
    expect(banner()).toBeNull();
    expect(blocked()).toBe(false);
  });

  it("lays the banner with its countdown over the screen three hours ahead", async () => {
    readConfigTable.mockResolvedValue(maintenanceIn(3 * HOUR));
    await showApp("#/");
    expect(banner()).toBe("Scheduled maintenance in 3h — the service may be briefly unavailable.");
    expect(screen.getByText("home screen")).toBeTruthy();
  });

  it("replaces every screen once the time has come", async () => {
    readConfigTable.mockResolvedValue(maintenanceIn(0));
    await showApp("#/");
    expect(blocked()).toBe(true);
    expect(screen.getByText("We'll be back shortly. Thank you for your patience.")).toBeTruthy();
    expect(screen.queryByText("home screen")).toBeNull();
  });

  it.each([
    { label: "under way", answer: maintenanceIn(-HOUR) },
    { label: "announced", answer: maintenanceIn(HOUR) },
  ])("never covers the download page while maintenance is $label", async ({ answer }) => {
    readConfigTable.mockResolvedValue(answer);
    await showApp("#/download");
    expect(screen.getByText("Get Plumo")).toBeTruthy();
    expect(banner()).toBeNull();
    expect(blocked()).toBe(false);
  });

  it("counts down at each minute tick and blocks within a minute of the time", async () => {
    readConfigTable.mockResolvedValue(maintenanceIn(61_000));
    await showApp("#/stream");
    expect(screen.getByText("stream screen")).toBeTruthy();
    expect(banner()).toContain("Scheduled maintenance in 2m —");
    await advance(MINUTE);
    expect(banner()).toContain("Scheduled maintenance in less than a minute —");
    await advance(MINUTE);
    expect(blocked()).toBe(true);
    expect(banner()).toBeNull();
    expect(screen.queryByText("stream screen")).toBeNull();
  });

  it("keeps the current screen mounted when the banner appears", async () => {
    readConfigTable.mockResolvedValue(maintenanceIn(3 * HOUR + MINUTE));
    await showApp("#/");
    const home = screen.getByText("home screen");
    expect(banner()).toBeNull();
    await advance(MINUTE);
    expect(banner()).toContain("in 3h");
    expect(screen.getByText("home screen")).toBe(home);
  });

  it("follows a refreshed configuration, and a later time lifts the block", async () => {
    readConfigTable.mockResolvedValueOnce(maintenanceIn(-MINUTE));
    await showApp("#/");
    expect(blocked()).toBe(true);
    readConfigTable.mockResolvedValueOnce(noMaintenance);
    await advance(300_000);
    expect(blocked()).toBe(false);
    expect(screen.getByText("home screen")).toBeTruthy();
  });

  it("stays open when the bypass key is on", async () => {
    localStorage.setItem("BYPASS_MAINTENANCE", "TRUE");
    readConfigTable.mockResolvedValue(maintenanceIn(-MINUTE));
    await showApp("#/");
    expect(blocked()).toBe(false);
    expect(banner()).toBeNull();
  });
});

describe("shell", () => {
  it("stores the tab identifier once and puts it in the store", async () => {
    sessionStorage.clear();
    readConfigTable.mockResolvedValue(noMaintenance);
    await showApp("#/");
    const { appStore, selectTabID } = await import("./store");
    const id = sessionStorage.getItem("plumo-tab-id");
    expect(id).toMatch(/^[0-9a-z]{1,12}$/);
    expect(selectTabID(appStore.getState())).toBe(id);
  });
});
