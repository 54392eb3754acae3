import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./browser";
import { installFakeHostBridge, serveConfigTable } from "./fakeHost";
import { serveDirectory, type StaticServer } from "./staticServer";

const DIST = process.env.PLUMO_FRONTEND_DIST ?? join(import.meta.dirname, "..", "dist");
const SCREENSHOTS = process.env.PLUMO_SCREENSHOT_DIR ?? join(import.meta.dirname, "..", "test-results");
const DESKTOP_AGENT =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36";
const HOUR = 3600_000;

let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  server = await serveDirectory(DIST);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const maintenanceIn = (ms: number) => [{ name: "next_maintenance", value: new Date(Date.now() + ms).toISOString() }];

/** Opens the page at `hash` with the given configuration rows; collects every address it asked for. */
async function openPage(hash: string, rows: Array<{ name: string; value: string }>) {
  const context = await browser.newContext({ userAgent: DESKTOP_AGENT, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const requested: string[] = [];
  page.on("request", (request) => void requested.push(request.url()));
  await installFakeHostBridge(page);
  await serveConfigTable(page, rows);
  await page.goto(`${server.origin}/${hash}`);
  return { page, requested, close: () => context.close() };
}

const shoot = (page: Page, name: string) => page.screenshot({ path: join(SCREENSHOTS, `${name}.png`) });

describe("page in Chromium", () => {
  it("shows the home screen on a transparent page, asking only loopback addresses", async () => {
    const { page, requested, close } = await openPage("#/", []);
    await page.getByTestId("home-layout").waitFor();
    await page.waitForLoadState("networkidle");
    await shoot(page, "home");
    expect(await page.title()).toBe("Plumo TV");
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgba(0, 0, 0, 0)");
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor)).toBe(
      "rgba(0, 0, 0, 0)",
    );
    expect(await page.getByRole("status").count()).toBe(0);
    expect(requested.filter((url) => !new URL(url).hostname.startsWith("127.0.0.1"))).toEqual([]);
    expect(requested.some((url) => url.includes("/rest/v1/global-configuration"))).toBe(true);
    const bundledFonts = await page.evaluate(async () => {
      const faces = [
        ...(await document.fonts.load('16px "Work Sans"')),
        ...(await document.fonts.load('700 16px "Space Grotesk"')),
      ];
      return faces.map((face) => `${face.family} ${face.status}`);
    });
    expect(bundledFonts).toEqual(["Work Sans loaded", "Space Grotesk loaded"]);
    await close();
  });

  it("announces maintenance in the banner with its countdown", async () => {
    const { page, close } = await openPage("#/", maintenanceIn(2.5 * HOUR));
    const banner = page.getByRole("status");
    await banner.waitFor();
    await page.getByTestId("home-layout").waitFor();
    await shoot(page, "banner");
    expect(await banner.textContent()).toBe(
      "Scheduled maintenance in 2h 30m — the service may be briefly unavailable.",
    );
    await close();
  });

  it("blocks every screen once maintenance has begun", async () => {
    const { page, close } = await openPage("#/", maintenanceIn(-HOUR));
    await page.getByText("Plumo is undergoing maintenance").waitFor();
    await shoot(page, "blocked");
    expect(await page.getByText("We'll be back shortly. Thank you for your patience.").isVisible()).toBe(true);
    expect(await page.getByTestId("home-layout").count()).toBe(0);
    await close();
  });

  it("shows the download page to a desktop, also during maintenance", async () => {
    const { page, close } = await openPage("#/download", maintenanceIn(-HOUR));
    await page.getByText("Get Plumo").waitFor();
    await page.waitForLoadState("networkidle");
    await shoot(page, "download");
    const links = await page
      .getByRole("link")
      .evaluateAll((elements) => elements.map((e) => [e.textContent, e.getAttribute("href")]));
    expect(links).toEqual([
      ["Download for iOS", "https://127.0.0.1:47443/store/ios"],
      ["Download for Android", "https://127.0.0.1:47443/store/android"],
    ]);
    expect(await page.getByText("Plumo is undergoing maintenance").count()).toBe(0);
    expect(await page.getByRole("status").count()).toBe(0);
    expect(await page.getByRole("progressbar").count()).toBe(0);
    await close();
  });
});
