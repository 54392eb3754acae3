import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { sessionEnds } from "../net/sessionEnds";
import { navigateHomeWhenSessionsEnd } from "./navigateHome";
import { appStore, selectSecondScreenConnected, setSecondScreenConnected } from "./store";

let stopNavigating: () => void;

beforeEach(() => {
  appStore.dispatch(setSecondScreenConnected(true));
  stopNavigating = navigateHomeWhenSessionsEnd();
});

afterEach(() => stopNavigating());

describe("return to home when a session ends", () => {
  it.each([
    ["/#/stream?ip=192.168.1.20&port=3001", "/#/"],
    ["/index.html", "/index.html#/"],
    ["/#/split#more", "/#/"],
  ])("takes the primary screen from %s to %s without a history entry", (from, to) => {
    window.history.replaceState(null, "", from);
    const entries = window.history.length;
    sessionEnds.emit("ended", "primary");
    expect(window.location.href).toBe(`${window.location.origin}${to}`);
    expect(window.history.length).toBe(entries);
    expect(selectSecondScreenConnected(appStore.getState())).toBe(true);
  });

  it("only drops the second pane for the secondary role", () => {
    window.history.replaceState(null, "", "/#/stream?ip=1");
    sessionEnds.emit("ended", "secondary");
    expect(window.location.hash).toBe("#/stream?ip=1");
    expect(selectSecondScreenConnected(appStore.getState())).toBe(false);
  });

  it("leaves the screen alone once unsubscribed", () => {
    stopNavigating();
    window.history.replaceState(null, "", "/#/stream?ip=1");
    sessionEnds.emit("ended", "primary");
    sessionEnds.emit("ended", "secondary");
    expect(window.location.hash).toBe("#/stream?ip=1");
    expect(selectSecondScreenConnected(appStore.getState())).toBe(true);
  });
});
