// The home screen in Chromium, built page against the backend simulator over
// TLS: the pairing screen after the splash with a QR code that scans, the
// already-in-use overlay in a second tab, and the hand-over to the stream
// screen once the announced phone is present.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { WebSocket } from "ws";
import { decodeQrSvg } from "../ui/home/testing/qrSvgDecoder";
import { startBackendSimForTest, type RunningBackendSim } from "./backendSim";
import { launchChromium } from "./browser";
import { installFakeHostBridge, serveConfigTable } from "./fakeHost";
import { serveDirectory, type StaticServer } from "./staticServer";

const DIST = process.env.PLUMO_FRONTEND_DIST ?? join(import.meta.dirname, "..", "dist");
const SCREENSHOTS = process.env.PLUMO_SCREENSHOT_DIR ?? join(import.meta.dirname, "..", "test-results");
const VIEWPORT = { width: 1280, height: 720 };
const BUILD_DEFAULT_BACKEND_HOST = "127.0.0.1:47443";

let browser: Browser;
let server: StaticServer;
let sim: RunningBackendSim;
let context: BrowserContext | undefined;
const phones: WebSocket[] = [];

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  [server, sim, browser] = await Promise.all([serveDirectory(DIST), startBackendSimForTest(), launchChromium()]);
});

afterEach(async () => {
  for (const phone of phones.splice(0)) phone.terminate();
  await context?.close();
  context = undefined;
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  await sim?.close();
});

/** A fresh profile (own screen identifier) whose backend host is the simulator's. */
async function newScreenProfile(): Promise<BrowserContext> {
  context = await browser.newContext({ viewport: VIEWPORT, ignoreHTTPSErrors: true });
  return context;
}

/**
 * Opens the home route in a new tab. The configuration points the backend host at the simulator; the
 * requests made before the configuration arrives (the public-IP lookup) go to the build's default host
 * and are passed on to the simulator too.
 */
async function openHome(profile: BrowserContext): Promise<Page> {
  const page = await profile.newPage();
  await installFakeHostBridge(page);
  await serveConfigTable(page, [{ name: "backend_hostname", value: sim.host }]);
  await page.route(`https://${BUILD_DEFAULT_BACKEND_HOST}/v2/**`, (route) =>
    route.continue({ url: route.request().url().replace(BUILD_DEFAULT_BACKEND_HOST, sim.host) }),
  );
  await page.goto(`${server.origin}/#/`);
  return page;
}

/** Connects a phone to the simulator's session socket; the simulator announces it to listening screens. */
async function connectPhone(params: Record<string, string>): Promise<void> {
  const query = new URLSearchParams({ sessionId: "phone", role: "primary", ...params });
  const phone = new WebSocket(`wss://${sim.host}/v2/castscreen?${query}`, { rejectUnauthorized: false });
  phones.push(phone);
  await new Promise((resolve, reject) => {
    phone.once("open", resolve);
    phone.once("error", reject);
  });
}

const shoot = (page: Page, name: string) => page.screenshot({ path: join(SCREENSHOTS, `${name}.png`) });

async function waitForRevealedPairingScreen(page: Page): Promise<void> {
  await page.getByText("Welcome to Plumo").waitFor();
  await page.waitForFunction(() => {
    const panel = document.querySelector('[data-testid="pairing-qr-panel"]');
    return panel !== null && getComputedStyle(panel).opacity === "1";
  });
  await page.waitForTimeout(1100);
}

const boxOf = async (page: Page, testId: string) => (await page.getByTestId(testId).boundingBox())!;
const backgroundOf = (page: Page, testId: string) =>
  page.getByTestId(testId).evaluate((element) => getComputedStyle(element).backgroundColor);

describe("home screen in Chromium", () => {
  it("after the splash shows the two halves with a QR code of the backend's pair grant", async () => {
    const page = await openHome(await newScreenProfile());
    await page.getByTestId("splash-panel").waitFor();
    await waitForRevealedPairingScreen(page);
    await shoot(page, "home-pairing");

    expect(await boxOf(page, "welcome-panel")).toMatchObject({ x: 0, y: 0, width: 640, height: 720 });
    expect(await boxOf(page, "pairing-qr-panel")).toMatchObject({ x: 640, y: 0, width: 640, height: 720 });
    expect(await backgroundOf(page, "welcome-panel")).toBe("rgb(30, 58, 46)");
    expect(await backgroundOf(page, "pairing-qr-panel")).toBe("rgb(26, 26, 26)");
    expect(await backgroundOf(page, "pairing-qr-tile")).toBe("rgb(255, 255, 255)");
    for (const text of ["Play mobile games on the big screen", "the app with the QR code above", "Tap"]) {
      expect(await page.getByText(text).isVisible()).toBe(true);
    }

    const symbolOnScreen = () =>
      page
        .getByTestId("pairing-qr-tile")
        .locator("svg")
        .evaluate((svg) => svg.outerHTML);
    const grantPattern = new RegExp(`^https://${sim.host.replace(/\./g, "\\.")}/pair/[\\w-]+$`);
    await expect.poll(async () => decodeQrSvg(await symbolOnScreen()), { timeout: 10_000 }).toMatch(grantPattern);
    const grantAddress = decodeQrSvg(await symbolOnScreen());
    // What a phone's camera sees: the tile as drawn, its padding the only quiet zone.
    const tileShot = join(SCREENSHOTS, "home-qr-tile.png");
    await page.getByTestId("pairing-qr-tile").screenshot({ path: tileShot });
    expect(execFileSync("zbarimg", ["-q", "--raw", tileShot], { encoding: "utf8" }).trim()).toBe(grantAddress);
  });

  it("a second tab of the same screen is refused the lock and shows the already-in-use overlay", async () => {
    const profile = await newScreenProfile();
    const first = await openHome(profile);
    await waitForRevealedPairingScreen(first);
    const second = await openHome(profile);
    await second.getByText("You are already connected in another tab or device").waitFor();
    await shoot(second, "home-already-in-use");
    expect(await second.getByText("You can only have one tab open with Plumo at a given time").isVisible()).toBe(true);
    expect(await first.getByTestId("already-in-use-overlay").count()).toBe(0);
    const locks = await sim.control.requests({ path: "/v2/castscreen/lock" });
    expect(locks.length).toBeGreaterThanOrEqual(2);
  });

  it("moves to the stream screen with the announced phone's values once the phone is present", async () => {
    const page = await openHome(await newScreenProfile());
    await waitForRevealedPairingScreen(page);
    const token = "tok+en/with=and&amp";
    await connectPhone({ privateIP: "192.168.1.20", token, room_code: "RC+1", deviceType: "phone" });
    await page.waitForURL(/#\/stream\?/);
    const query = new URLSearchParams(new URL(page.url()).hash.split("?")[1]);
    expect(Object.fromEntries(query)).toMatchObject({
      ip: "192.168.1.20",
      port: "3001",
      deviceType: "phone",
      token,
      room_id: "RC+1",
    });
    expect(Number(query.get("ts"))).toBeGreaterThan(Date.now() - 60_000);
    await shoot(page, "home-handed-over");
  });
});
