import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { pagePolicyPlugin } from "./pagePolicyPlugin.ts";
import { startSplashPlugin } from "./startSplashPlugin.ts";

// The output directory is given by the native build (--outDir); "dist" is the
// default for a stand-alone build. The build also describes the splash for the
// host to draw before the page can (start-splash.json), and the addresses the
// page may leave for (page-policy.json). Unit tests run in
// jsdom; the browser tests under e2e/ run in Chromium through their own runner.
export default defineConfig({
  plugins: [react(), startSplashPlugin(), pagePolicyPlugin()],
  base: "/",
  // One main script is intended: it is embedded in the executable and served locally.
  build: { outDir: "dist", emptyOutDir: true, assetsDir: "assets", chunkSizeWarningLimit: 1500 },
  test: {
    environment: "jsdom",
    include: ["{net,ui,analytics}/**/*.test.{ts,tsx}"],
    setupFiles: ["./testSetup.ts"],
    // The machine is shared; a slow jsdom start must not fail a test.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    restoreMocks: true,
    unstubEnvs: true,
    // Local times are read in a zone half an hour off a whole-hour one and away from UTC,
    // so that a parser that confuses local time with UTC fails here whatever zone the
    // machine is in.
    env: { TZ: "America/St_Johns" },
  },
});
