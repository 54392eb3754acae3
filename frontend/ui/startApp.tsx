// Start-up, once per page load: the host's bridge is taken for this bundle
// before anything else can load a script, then analytics, then a transparent page
// background so the native video layer beneath the web view shows wherever
// the page draws nothing, the return-to-home rule for ended sessions, then the
// first render. The analytics clients load on their own meanwhile: the first
// render does not wait for them.
import { createRoot } from "react-dom/client";
import { initAmplitude } from "../analytics/amplitude";
import { initFirebaseAnalytics } from "../analytics/firebase";
import { takeHostBridge } from "../net/hostBridge";
import { App } from "./App";
import { navigateHomeWhenSessionsEnd } from "./navigateHome";

export function startApp(rootElement: HTMLElement): void {
  takeHostBridge();
  void initAmplitude();
  void initFirebaseAnalytics();
  document.documentElement.style.backgroundColor = "transparent";
  document.body.style.backgroundColor = "transparent";
  navigateHomeWhenSessionsEnd();
  createRoot(rootElement).render(<App />);
}
