// Firebase Analytics set-up: the default app from the web app configuration,
// then its Analytics instance, which measures automatically. Skipped, with one
// log line, when the configuration is not filled in.
import { initializeApp } from "firebase/app";
import { getAnalytics } from "firebase/analytics";
import { settings } from "../net/settings";

export function initFirebaseAnalytics(): void {
  const config = settings.firebase;
  if (!config.apiKey || !config.appId || !config.measurementId) {
    console.log("[analytics] Firebase configuration not set; Firebase Analytics is off");
    return;
  }
  try {
    getAnalytics(initializeApp(config));
  } catch (error) {
    console.warn("[analytics] Firebase Analytics could not start", error);
  }
}
