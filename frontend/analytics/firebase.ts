// Firebase Analytics set-up: the default app from the web app configuration,
// then its Analytics instance, which measures automatically. Skipped, with one
// log line, when the configuration is not filled in. Like Amplitude's, the
// client library is loaded on its own, and only when it is configured.
import { settings } from "../net/settings";
import { firebaseConfigured } from "./firebaseSettings";

/** Resolves once Firebase Analytics has started, or has been skipped or failed (each logged). */
export async function initFirebaseAnalytics(): Promise<void> {
  const config = settings.firebase;
  if (!firebaseConfigured(config)) {
    console.log("[analytics] Firebase configuration not set; Firebase Analytics is off");
    return;
  }
  try {
    const { startFirebaseAnalytics } = await import("./firebaseClient");
    startFirebaseAnalytics(config);
  } catch (error) {
    console.warn("[analytics] Firebase Analytics could not start", error);
  }
}
