// Which origins' scripts the page may run besides its own, by the analytics a
// build configures.
import { describe, expect, it } from "vitest";
import { analyticsScriptOriginsIn, FIREBASE_TAG_ORIGIN } from "./scriptOrigins";

const FIREBASE = { VITE_FIREBASE_API_KEY: "k", VITE_FIREBASE_APP_ID: "a", VITE_FIREBASE_MEASUREMENT_ID: "G-1" };

describe("analyticsScriptOriginsIn", () => {
  it.each([
    ["nothing configured", {}, []],
    ["Amplitude only (bundled, loads no script)", { VITE_AMPLITUDE_API_KEY: "amp" }, []],
    ["Firebase", FIREBASE, [FIREBASE_TAG_ORIGIN]],
    ["Firebase without its measurement", { ...FIREBASE, VITE_FIREBASE_MEASUREMENT_ID: "" }, []],
    ["both", { ...FIREBASE, VITE_AMPLITUDE_API_KEY: "amp" }, [FIREBASE_TAG_ORIGIN]],
  ])("%s", (_name, env, origins) => {
    expect(analyticsScriptOriginsIn(env)).toEqual(origins);
  });
});
