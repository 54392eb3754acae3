// Chromium for the browser tests: Debian's build, headless, with nothing of
// its own reaching the network.
import { chromium, type Browser } from "playwright-core";

export const CHROMIUM_PATH = process.env.PLUMO_CHROMIUM ?? "/usr/bin/chromium";

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}
