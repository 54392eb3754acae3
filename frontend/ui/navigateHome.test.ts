import { beforeEach, describe, expect, it } from "vitest";
import { appStore, selectSecondScreenConnected, setSecondScreenConnected } from "../ui/store";
import { navigateHome } from "./navigateHome";

beforeEach(() => {
  appStore.dispatch(setSecondScreenConnected(true));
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
    expect(selectSecondScreenConnected(appStore.getState())).toBe(true);
  });

  it("only drops the second pane for the secondary role", () => {
    window.history.replaceState(null, "", "/#/stream?ip=1");
    navigateHome("secondary");
    expect(window.location.hash).toBe("#/stream?ip=1");
    expect(selectSecondScreenConnected(appStore.getState())).toBe(false);
  });
});
