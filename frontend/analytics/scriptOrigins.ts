// The origins outside the page whose scripts the configured analytics load
// into it: Firebase Analytics loads Google's tag from its tag manager;
// Amplitude's client is part of the page's own bundle and loads none. The host
// lets the page run scripts from its own origin and these alone.
import { firebaseConfigured } from "./firebaseSettings";

export const FIREBASE_TAG_ORIGIN = "https://www.googletagmanager.com";

/** From a build's environment values. */
export function analyticsScriptOriginsIn(env: Record<string, unknown>): string[] {
  const text = (name: string) => (typeof env[name] === "string" ? (env[name] as string) : "");
  const firebase = {
    apiKey: text("VITE_FIREBASE_API_KEY"),
    appId: text("VITE_FIREBASE_APP_ID"),
    measurementId: text("VITE_FIREBASE_MEASUREMENT_ID"),
  };
  return firebaseConfigured(firebase) ? [FIREBASE_TAG_ORIGIN] : [];
}
