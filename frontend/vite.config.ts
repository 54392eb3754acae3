import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The output directory is given by the native build (--outDir); "dist" is the
// default for a stand-alone build.
export default defineConfig({
  plugins: [react()],
  base: "/",
  build: { outDir: "dist", emptyOutDir: true, assetsDir: "assets" },
});
