import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

const steps: string[] = [];
vi.mock("../net/hostBridge", () => ({ takeHostBridge: () => steps.push("bridge taken") }));
vi.mock("../analytics/amplitude", () => ({ initAmplitude: () => steps.push("amplitude") }));
vi.mock("../analytics/firebase", () => ({ initFirebaseAnalytics: () => steps.push("firebase") }));
vi.mock("./App", () => ({
  App: () => {
    steps.push(`render with background "${document.body.style.backgroundColor}"`);
    return null;
  },
}));

import { sessionEnds } from "../net/sessionEnds";
import { startApp } from "./startApp";

describe("start-up", () => {
  it("takes the host's bridge, starts Amplitude, then Firebase, then clears the background, then renders", async () => {
    const root = document.createElement("div");
    document.body.append(root);
    await act(async () => startApp(root));
    expect(steps).toEqual(["bridge taken", "amplitude", "firebase", 'render with background "transparent"']);
    expect(document.documentElement.style.backgroundColor).toBe("transparent");
  });

  it("sends the screen home when a session ends", async () => {
    await act(async () => startApp(document.createElement("div")));
    window.history.replaceState(null, "", "/#/stream?ip=192.168.1.20");
    sessionEnds.emit("ended", "primary");
    expect(window.location.hash).toBe("#/");
  });
});
