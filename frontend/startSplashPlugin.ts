// A build step that describes the home screen's splash to the host, which
// draws the same splash in its window from the first frame, before the page
// can draw anything: the build's backdrop and mark colours and the mark's
// path, in the asset "start-splash.json". The values come from where the
// page takes them, so the two splashes cannot drift apart.
import { readFileSync } from "node:fs";
import type { Plugin } from "vite";
import { isProductionFlag } from "./net/settings.ts";
import { brandFor } from "./ui/brand.ts";
import { markPathOf } from "./ui/home/markPath.ts";

export const START_SPLASH_ASSET = "start-splash.json";

export function startSplashDescription(productionFlag: string, markSvg: string): string {
  const brand = brandFor(isProductionFlag(productionFlag));
  return JSON.stringify({ backdrop: brand.homeBackdrop, mark: brand.primaryColor, markPath: markPathOf(markSvg) });
}

export function startSplashPlugin(): Plugin {
  let productionFlag = "";
  return {
    name: "plumo-start-splash",
    apply: "build",
    configResolved(config) {
      productionFlag = String(config.env.VITE_PRODUCTION ?? "");
    },
    generateBundle() {
      const markSvg = readFileSync(new URL("./assets/brand/mark.svg", import.meta.url), "utf8");
      this.emitFile({
        type: "asset",
        fileName: START_SPLASH_ASSET,
        source: startSplashDescription(productionFlag, markSvg),
      });
    },
  };
}
