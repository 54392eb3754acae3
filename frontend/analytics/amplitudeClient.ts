// The Amplitude client library's part of the set-up (see amplitude.ts), kept
// in its own module so that the page loads the library only when it is used.
import * as amplitude from "@amplitude/analytics-browser";
import { sessionReplayPlugin } from "@amplitude/plugin-session-replay-browser";

/** Throws when the client refuses to start. */
export function startAmplitude(apiKey: string): void {
  amplitude.add(sessionReplayPlugin({ sampleRate: 1 }));
  amplitude.init(apiKey, { autocapture: true, serverZone: "EU" });
  amplitude.identify(new amplitude.Identify().set("user_category", "tv_app"));
}
