import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: {
    // The one version lives in CMakeLists.txt; the build passes it in.
    __APP_VERSION__: JSON.stringify(process.env.WIREVANE_VERSION ?? "0.0.0"),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The page is embedded in the program; one file per chunk keeps the asset table small.
    assetsInlineLimit: 0,
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // The generated-graph tables take seconds on a loaded two-core machine.
    testTimeout: 30000,
    // Each file still gets fresh modules; in worker threads rather than processes, the suite
    // takes 60 % of the processor time it takes in processes.
    pool: "threads",
  },
});
