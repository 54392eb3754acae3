import { beforeEach, describe, expect, it, vi } from "vitest";

type ScreenIdentityModule = typeof import("./screenIdentity");
let identity: ScreenIdentityModule;
const CANONICAL = /^[A-Za-z0-9]{12}$/;

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  identity = await import("./screenIdentity");
});

describe("screen identifier", () => {
  it("keeps a stored canonical identifier and writes nothing", () => {
    localStorage.setItem("plumo-screen-id", "Ab3dE5gH9jK1");
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    expect(identity.getScreenIdentifier()).toBe("Ab3dE5gH9jK1");
    expect(setItem).not.toHaveBeenCalled();
  });

  it.each(["abc12", "abcd-efgh-ij", "abcdefghijk1x", "abcdefghijé1", ""])(
    "replaces the legacy value %j with a stored canonical one",
    (legacy) => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      localStorage.setItem("plumo-screen-id", legacy);
      const id = identity.getScreenIdentifier();
      expect(id).toMatch(CANONICAL);
      expect(localStorage.getItem("plumo-screen-id")).toBe(id);
      expect(warn).toHaveBeenCalledWith(
        `[getScreenIdentifier] migrating legacy screen id "${legacy}" to canonical format`,
      );
    },
  );

  it("makes and stores a new identifier without warning when none is stored", () => {
    const warn = vi.spyOn(console, "warn");
    const id = identity.getScreenIdentifier();
    expect(id).toMatch(CANONICAL);
    expect(localStorage.getItem("plumo-screen-id")).toBe(id);
    expect(warn).not.toHaveBeenCalled();
  });

  it("returns the same identifier all run when storage throws on every access", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const denied = () => {
      throw new DOMException("denied", "SecurityError");
    };
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(denied);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(denied);
    const first = identity.getScreenIdentifier();
    expect(first).toMatch(CANONICAL);
    expect(identity.getScreenIdentifier()).toBe(first);
    expect(warn.mock.calls.map((call) => call[0])).toEqual([
      "[getScreenIdentifier] localStorage not available, using in-memory storage",
      "[getScreenIdentifier] Could not save to localStorage, using in-memory storage",
    ]);
  });

  it("draws from the whole alphabet", () => {
    const random = vi.spyOn(Math, "random");
    random
      .mockReturnValueOnce(0)
      .mockReturnValueOnce(0.9999)
      .mockReturnValue(26 / 62);
    expect(identity.getScreenIdentifier()).toBe("a9AAAAAAAAAA");
  });
});

describe("screen details", () => {
  it("encodes compact JSON in field order as padded Base64", () => {
    const text = identity.encodeScreenDetails();
    expect(text).toBe(
      btoa('{"screen_type":"desktop","screen_brand":"Plumo App","screen_model":"Desktop","screen_os":"Linux"}'),
    );
    expect(Object.keys(JSON.parse(atob(text)))).toEqual(["screen_type", "screen_brand", "screen_model", "screen_os"]);
  });

  it("encodes text beyond ASCII as UTF-8", () => {
    const text = identity.encodeScreenDetails({ ...identity.SCREEN_DETAILS, screen_model: "Télé" });
    const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    expect(JSON.parse(new TextDecoder().decode(bytes)).screen_model).toBe("Télé");
    expect(text.length % 4).toBe(0);
  });
});
