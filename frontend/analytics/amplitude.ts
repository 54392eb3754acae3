// Amplitude set-up: automatic capture of everything the client offers, the EU
// server zone, replay of every session, and the user category of this app.
// Skipped, with one log line, when no key is configured. The client library
// is a large part of the page's script, so it is loaded on its own, after the
// page has started, and only when a key is configured.
import { settings } from "../net/settings";

/** Resolves once Amplitude has started, or has been skipped or failed (each logged). */
export async function initAmplitude(): Promise<void> {
  const apiKey = settings.amplitudeApiKey;
  if (!apiKey) {
    console.log("[analytics] Amplitude API key not configured; Amplitude is off");
    return;
  }
  try {
    const { startAmplitude } = await import("./amplitudeClient");
    startAmplitude(apiKey);
  } catch (error) {
    console.warn("[analytics] Amplitude could not start", error);
  }
}
