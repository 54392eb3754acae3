// Which store a visitor's device installs from, read from the user agent.

export type StorePlatform = "ios" | "android" | "desktop";

interface LegacyBrowserMarkers {
  MSStream?: unknown;
  opera?: unknown;
}

export function detectStorePlatform(
  nav: Pick<Navigator, "userAgent" | "vendor"> = navigator,
  win: LegacyBrowserMarkers = window as LegacyBrowserMarkers,
): StorePlatform {
  const agent = String(nav.userAgent || nav.vendor || win.opera || "");
  if (/iPad|iPhone|iPod/.test(agent) && !win.MSStream) return "ios";
  if (/android/i.test(agent)) return "android";
  return "desktop";
}
