import { beforeEach, describe, expect, it, vi } from "vitest";
import { getTabIdentifier, makeTabIdentifier } from "./tabIdentifier";

beforeEach(() => {
  sessionStorage.clear();
});

describe("tab identifier", () => {
  it("is made once and read back after a reload of the tab", () => {
    const id = getTabIdentifier();
    expect(id).toMatch(/^[0-9a-z]{1,12}$/);
    expect(sessionStorage.getItem("plumo-tab-id")).toBe(id);
    expect(getTabIdentifier()).toBe(id);
  });

  it("is new for a new tab", () => {
    const first = getTabIdentifier();
    sessionStorage.clear();
    expect(getTabIdentifier()).not.toBe(first);
  });

  it.each([
    { random: 0.5, id: "i" },
    { random: 0.9999999999999999, id: "zzzzzzzzzza" },
  ])("takes the base-36 digits of $random after its point", ({ random, id }) => {
    vi.spyOn(Math, "random").mockReturnValue(random);
    expect(makeTabIdentifier()).toBe(id);
  });

  it("keeps no more than 12 digits, leading zeros of the fraction included", () => {
    // 1.234e-7 is 0.00007gm4yni4vy9 in base 36: 15 digits after the point.
    vi.spyOn(Math, "random").mockReturnValue(1.234e-7);
    expect(makeTabIdentifier()).toBe("00007gm4yni4");
  });

  it("never answers an empty identifier", () => {
    vi.spyOn(Math, "random").mockReturnValueOnce(0).mockReturnValue(0.5);
    expect(makeTabIdentifier()).toBe("i");
  });

  it("still answers one when session storage throws", () => {
    const denied = () => {
      throw new DOMException("denied", "SecurityError");
    };
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(denied);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(denied);
    expect(getTabIdentifier()).toMatch(/^[0-9a-z]{1,12}$/);
  });
});
