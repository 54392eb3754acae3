// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { navigateHome } from "./navigateHome";

const store = vi.hoisted(() => ({ actions: [] as unknown[] }));
vi.mock("../ui/store", () => ({
  appStore: { dispatch: (action: unknown) => void store.actions.push(action) },
  setSecondScreenConnected: (value: boolean) => ({ type: "ui/setSecondScreenConnected", payload: value }),
}));

beforeEach(() => {
  store.actions = [];
});

describe("navigateHome", () => {
  it.each([
    ["/#/stream?ip=192.168.1.20&port=3001", "/#/"],
    ["/index.html", "/index.html#/"],
    ["/#/split#more", "/#/"],
  ])("takes the primary screen from %s to %s without a history entry", (from, to) => {
    window.history.replaceState(null, "", from);
    const entries = window.history.length;
    navigateHome("primary");
    expect(window.location.href).toBe(`${window.location.origin}${to}`);
    expect(window.history.length).toBe(entries);
    expect(store.actions).toEqual([]);
  });

  it("only drops the second pane for the secondary role", () => {
    window.history.replaceState(null, "", "/#/stream?ip=1");
    navigateHome("secondary");
    expect(window.location.hash).toBe("#/stream?ip=1");
    expect(store.actions).toEqual([{ type: "ui/setSecondScreenConnected", payload: false }]);
  });
});
