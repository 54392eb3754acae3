import { beforeEach, describe, expect, it, vi } from "vitest";

const calls: Array<[string, ...unknown[]]> = [];
/** The library call that throws, to stand for a client that refuses to start. */
let refusing: string | null = null;
const record = (call: [string, ...unknown[]]) => {
  if (call[0] === refusing) throw new Error(`${refusing} refused`);
  calls.push(call);
};
vi.mock("@amplitude/analytics-browser", () => ({
  add: (plugin: unknown) => calls.push(["add", plugin]),
  init: (key: string, options: unknown) => record(["init", key, options]),
  identify: (identify: unknown) => calls.push(["identify", identify]),
  Identify: class {
    properties: Record<string, unknown> = {};
    set(key: string, value: unknown) {
      this.properties[key] = value;
      return this;
    }
  },
}));
vi.mock("@amplitude/plugin-session-replay-browser", () => ({
  sessionReplayPlugin: (options: unknown) => ({ replay: options }),
}));
vi.mock("firebase/app", () => ({ initializeApp: (config: unknown) => calls.push(["initializeApp", config]) }));
vi.mock("firebase/analytics", () => ({ getAnalytics: () => record(["getAnalytics"]) }));

import { initAmplitude } from "./amplitude";
import { initFirebaseAnalytics } from "./firebase";

const FIREBASE_ENV = {
  VITE_FIREBASE_API_KEY: "AIzaTestKey",
  VITE_FIREBASE_AUTH_DOMAIN: "plumo-test.example",
  VITE_FIREBASE_PROJECT_ID: "plumo-test",
  VITE_FIREBASE_STORAGE_BUCKET: "plumo-test.example",
  VITE_FIREBASE_MESSAGING_SENDER_ID: "123456789012",
  VITE_FIREBASE_APP_ID: "1:123456789012:web:0123456789abcdef012345",
  VITE_FIREBASE_MEASUREMENT_ID: "G-TEST000000",
};

beforeEach(() => {
  calls.length = 0;
  refusing = null;
});

describe("analytics set-up", () => {
  it("adds every-session replay before initialising Amplitude in the EU, then sets the user category", async () => {
    vi.stubEnv("VITE_AMPLITUDE_API_KEY", "0123456789abcdef0123456789abcdef");
    await initAmplitude();
    expect(calls).toEqual([
      ["add", { replay: { sampleRate: 1 } }],
      ["init", "0123456789abcdef0123456789abcdef", { autocapture: true, serverZone: "EU" }],
      ["identify", { properties: { user_category: "tv_app" } }],
    ]);
  });

  it("initialises the default Firebase app, then its Analytics", async () => {
    for (const [name, value] of Object.entries(FIREBASE_ENV)) vi.stubEnv(name, value);
    await initFirebaseAnalytics();
    expect(calls).toEqual([
      [
        "initializeApp",
        {
          apiKey: "AIzaTestKey",
          authDomain: "plumo-test.example",
          projectId: "plumo-test",
          storageBucket: "plumo-test.example",
          messagingSenderId: "123456789012",
          appId: "1:123456789012:web:0123456789abcdef012345",
          measurementId: "G-TEST000000",
        },
      ],
      ["getAnalytics"],
    ]);
  });

  it("skips both services with one log line each when no keys are configured", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    await initAmplitude();
    await initFirebaseAnalytics();
    expect(calls).toEqual([]);
    expect(log).toHaveBeenCalledTimes(2);
  });

  it.each([
    {
      service: "Amplitude",
      refusing: "init",
      configure: () => vi.stubEnv("VITE_AMPLITUDE_API_KEY", "0123456789abcdef0123456789abcdef"),
      start: initAmplitude,
      warning: "[analytics] Amplitude could not start",
    },
    {
      service: "Firebase Analytics",
      refusing: "getAnalytics",
      configure: () => Object.entries(FIREBASE_ENV).forEach(([name, value]) => vi.stubEnv(name, value)),
      start: initFirebaseAnalytics,
      warning: "[analytics] Firebase Analytics could not start",
    },
  ])("$service refusing to start is logged, and start-up goes on", async (example) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    example.configure();
    refusing = example.refusing;
    await expect(example.start()).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith(example.warning, expect.any(Error));
  });
});
