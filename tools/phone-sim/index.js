// Runs simulated phones against the backend simulator: one Chromium (its own,
// or one the caller shares), one page per phone. The JS entry point for tests.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { spkiSha256 } from '../backend-sim/certificate.js';
import { launchChromium } from './browser.js';
import { Phone } from './phone.js';
import { serveFolder } from './static-server.js';

const PAGE_FOLDER = fileURLToPath(new URL('./page', import.meta.url));

/**
 * options: {backendWsUrl, certPem | certPath, browser?, onLog?}. Resolves with
 * {addPhone(phoneOptions), phones (Map by private IP), browser, close()}.
 */
export async function startPhoneSim({ backendWsUrl, certPem, certPath, browser, onLog = () => {} }) {
  const pem = certPem ?? (await readFile(certPath, 'utf8'));
  const pages = await serveFolder(PAGE_FOLDER);
  const ownBrowser = browser === undefined;
  const chromium = browser ?? (await launchChromium({ trustSpki: [spkiSha256(pem)] }));
  const phones = new Map();
  return {
    browser: chromium,
    phones,
    pageUrl: `${pages.url}/phone.html`,
    async addPhone(options) {
      if (phones.has(options.privateIP)) throw new Error(`a phone with private IP ${options.privateIP} already runs`);
      const phone = await Phone.open({
        browser: chromium,
        pageUrl: `${pages.url}/phone.html`,
        backendWsUrl,
        options,
        onLog,
      });
      phones.set(options.privateIP, phone);
      return phone;
    },
    async close() {
      await Promise.all([...phones.values()].map((phone) => phone.close()));
      phones.clear();
      if (ownBrowser) await chromium.close();
      await pages.close();
    },
  };
}

export { CHROMIUM, launchChromium, WEBRTC_SWITCHES } from './browser.js';
export { serveFolder } from './static-server.js';
export { fullTime, pixelSampler, readStripe } from './page/stripe-layout.js';
