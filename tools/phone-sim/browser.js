// Launches Debian's Chromium (headless) through playwright-core with the
// switches WebRTC needs on loopback, trusting only the backend simulator's
// certificate (by its public-key hash). Playwright leaves the signals alone:
// whoever launched the browser closes it on Ctrl+C, after its pages (the
// phone simulator does); Playwright still ends it when the process exits.
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.PLUMO_CHROMIUM ?? '/usr/bin/chromium';

const WEBRTC_ON_LOOPBACK = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--allow-loopback-in-peer-connection',
  '--disable-features=WebRtcHideLocalIpsWithMdns',
  '--use-fake-ui-for-media-stream',
  '--use-fake-device-for-media-stream',
  '--autoplay-policy=no-user-gesture-required',
];

/** The switches for WebRTC on loopback, without --headless (for a browser started otherwise). */
export const WEBRTC_SWITCHES = WEBRTC_ON_LOOPBACK.filter((flag) => flag !== '--headless');

/** trustSpki: base64 SHA-256 public-key hashes whose certificates Chromium accepts. */
export function launchChromium({ trustSpki = [] } = {}) {
  const args = [...WEBRTC_ON_LOOPBACK];
  if (trustSpki.length > 0) args.push(`--ignore-certificate-errors-spki-list=${trustSpki.join(',')}`);
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args,
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
}
