import { beforeEach, describe, expect, it, vi } from "vitest";

const getNextMaintenance = vi.fn<() => Date | null>();
vi.mock("./globalConfig", () => ({ getNextMaintenance: () => getNextMaintenance() }));

import { computeMaintenanceState, isMaintenanceBypassed } from "./maintenance";

const NOW = Date.UTC(2030, 4, 1, 0, 0, 0);
const HOUR = 3600_000;

beforeEach(() => {
  localStorage.clear();
});

describe("maintenance state", () => {
  it.each([
    { label: "an hour ago", offset: -HOUR, state: "blocked" },
    { label: "exactly now", offset: 0, state: "blocked" },
    { label: "one millisecond ahead", offset: 1, state: "warning" },
    { label: "exactly three hours ahead", offset: 3 * HOUR, state: "warning" },
    { label: "three hours and one millisecond ahead", offset: 3 * HOUR + 1, state: "none" },
  ])("maintenance $label gives $state", ({ offset, state }) => {
    const at = new Date(NOW + offset);
    getNextMaintenance.mockReturnValue(at);
    expect(computeMaintenanceState(NOW)).toEqual({ state, maintenanceAt: at });
  });

  it("gives none without a time", () => {
    getNextMaintenance.mockReturnValue(null);
    expect(computeMaintenanceState(NOW)).toEqual({ state: "none", maintenanceAt: null });
  });

  it.each([
    { value: "true", bypassed: true },
    { value: "TRUE", bypassed: true },
    { value: "True", bypassed: true },
    { value: "1", bypassed: false },
    { value: "yes", bypassed: false },
    { value: " true", bypassed: false },
  ])("bypass value $value switches the gate off: $bypassed", ({ value, bypassed }) => {
    const at = new Date(NOW - HOUR);
    getNextMaintenance.mockReturnValue(at);
    localStorage.setItem("BYPASS_MAINTENANCE", value);
    expect(computeMaintenanceState(NOW)).toEqual({ state: bypassed ? "none" : "blocked", maintenanceAt: at });
  });

  it("counts the bypass as off when local storage cannot be read", () => {
    localStorage.setItem("BYPASS_MAINTENANCE", "true");
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(isMaintenanceBypassed()).toBe(false);
  });
});
