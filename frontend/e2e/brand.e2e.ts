// The site icon and the logo and link-preview images of the built page show
// the mark that the page itself draws: in Chromium, each image is compared
// pixel by pixel with the page's LogoMark path drawn where the image holds
// its mark.
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./browser";
import { installFakeHostBridge, serveConfigTable } from "./fakeHost";
import { serveDirectory, type StaticServer } from "./staticServer";

const DIST = process.env.PLUMO_FRONTEND_DIST ?? join(import.meta.dirname, "..", "dist");
const PRODUCTION = "#00CE93";
const STAGING = "#BFA71D";
/** Where each image holds the mark's 128 by 128 box, and in which colour. */
const IMAGES = [
  { file: "favico.svg", size: { width: 128, height: 128 }, box: { x: 0, y: 0, side: 128 }, colour: PRODUCTION },
  ...["logo", "logo-prod", "logo-staging"].map((name) => ({
    file: `${name}.png`,
    size: { width: 512, height: 512 },
    box: { x: 64, y: 64, side: 384 },
    colour: name.endsWith("staging") ? STAGING : PRODUCTION,
  })),
  ...["preview", "preview-prod", "preview-staging"].map((name) => ({
    file: `${name}.png`,
    size: { width: 1200, height: 630 },
    box: { x: 60, y: 123, side: 384 },
    colour: name.endsWith("staging") ? STAGING : PRODUCTION,
  })),
];

let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  [server, browser] = await Promise.all([serveDirectory(DIST), launchChromium()]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("brand images", () => {
  it("the site icon and every logo and preview image show the page's own mark", async () => {
    const page = await browser.newPage();
    await installFakeHostBridge(page);
    await serveConfigTable(page, []);
    await page.goto(`${server.origin}/#/`);
    const markPath = await page.locator('svg[aria-label="Plumo"] path').first().getAttribute("d");
    expect(markPath).toBeTruthy();

    const agreement = await page.evaluate(
      async ({ images, path }) => {
        const hex = (colour: string) => [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
        const pixelsOf = (
          draw: (context: OffscreenCanvasRenderingContext2D) => void,
          width: number,
          height: number,
        ) => {
          const canvas = new OffscreenCanvas(width, height);
          const context = canvas.getContext("2d")!;
          draw(context);
          return context.getImageData(0, 0, width, height).data;
        };
        const result: Record<string, number> = {};
        for (const { file, size, box, colour } of images) {
          const image = new Image();
          image.src = `/${file}`;
          await image.decode();
          const shown = pixelsOf(
            (context) => context.drawImage(image, 0, 0, size.width, size.height),
            size.width,
            size.height,
          );
          const mark = pixelsOf(
            (context) => {
              context.translate(box.x, box.y);
              context.scale(box.side / 128, box.side / 128);
              context.fill(new Path2D(path), "evenodd");
            },
            size.width,
            size.height,
          );
          const [r, g, b] = hex(colour);
          let agree = 0;
          for (let y = box.y; y < box.y + box.side; y++) {
            for (let x = box.x; x < box.x + box.side; x++) {
              const at = (y * size.width + x) * 4;
              const distance = Math.hypot(shown[at] - r, shown[at + 1] - g, shown[at + 2] - b);
              const inImage = shown[at + 3] > 128 && distance < 80;
              if (inImage === mark[at + 3] > 128) agree += 1;
            }
          }
          result[file] = agree / (box.side * box.side);
        }
        return result;
      },
      { images: IMAGES, path: markPath! },
    );

    for (const { file } of IMAGES) expect(agreement[file], file).toBeGreaterThan(0.97);
    await page.close();
  });
});
