// Amplitude set-up: automatic capture of everything the client offers, the EU
// server zone, replay of every session, and the user category of this app.
// Skipped, with one log line, when no key is configured.
import * as amplitude from "@amplitude/analytics-browser";
import { sessionReplayPlugin } from "@amplitude/plugin-session-replay-browser";
import { settings } from "../net/settings";

export function initAmplitude(): void {
  const apiKey = settings.amplitudeApiKey;
  if (!apiKey) {
    console.log("[analytics] Amplitude API key not configured; Amplitude is off");
    return;
  }
  try {
    amplitude.add(sessionReplayPlugin({ sampleRate: 1 }));
    amplitude.init(apiKey, { autocapture: true, serverZone: "EU" });
    amplitude.identify(new amplitude.Identify().set("user_category", "tv_app"));
  } catch (error) {
    console.warn("[analytics] Amplitude could not start", error);
  }
}
