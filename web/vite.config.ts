import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

// The build lands where the native build asks (QUORVANE_WEB_OUT), else in dist/.
export default defineConfig({
  plugins: [react()],
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
  },
  base: "/",
  build: {
    outDir: process.env.QUORVANE_WEB_OUT ?? "dist",
    emptyOutDir: true,
    target: "es2022",
    // Fonts and pictures stay files; the native side serves them from memory.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2000,
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    // A file's first test also loads its modules; on a slow, busy machine that alone can take
    // several seconds, so the limits are for a hung test, not a slow one.
    testTimeout: 180_000,
    hookTimeout: 180_000,
  },
} as never);
