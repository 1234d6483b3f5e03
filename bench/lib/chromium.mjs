// Chromium showing the page build from a loopback server, as the baseline for the
// program's own start-up and memory. The page finds no native bridge there; it is
// drawn all the same, which is what the memory comparison needs.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { repoRoot } from "../../tests/e2e/lib/app.mjs";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml",
  ".woff2": "font/woff2", ".png": "image/png", ".json": "application/json" };

export function chromiumBinary() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {}
  }
  return null;
}

/** Serves the page build on 127.0.0.1; `onScript` hears the epoch time of the first script request. */
export async function servePageBuild() {
  const root = path.join(process.env.QUORVANE_BUILD_DIR ?? path.join(repoRoot, "build"), "web-dist");
  let listener = null;
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(root, rel);
    if (!file.startsWith(root) || !fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    if (rel.endsWith(".js") && listener) {
      listener(Date.now());
      listener = null;
    }
    res.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" });
    res.end(fs.readFileSync(file));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    nextScript: () => new Promise((r) => (listener = r)),
    close: () => new Promise((r) => server.close(r)),
  };
}

/** Starts Chromium on `url` in a fresh profile; answers its pid and a stop function. */
export function startChromium(binary, url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qv-chromium-"));
  const child = spawn(binary, ["--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-extensions",
    `--user-data-dir=${profile}`, "--window-size=1280,860", `--app=${url}`], { stdio: "ignore", detached: true });
  const exited = new Promise((r) => child.on("exit", r));
  return {
    pid: child.pid,
    async stop() {
      // Its own process group: the browser's helpers go with it.
      try {
        process.kill(-child.pid, "SIGTERM");
      } catch {}
      await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
      await new Promise((r) => setTimeout(r, 500));
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    },
  };
}
