// Chromium showing the page build from a loopback server, as the baseline for the
// program's own figures. By itself the page finds no native bridge there; it is drawn
// all the same, which is what the start-up and memory comparisons need. A bench that
// needs the bridge has the server put a stand-in before the page's scripts.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { freePort, repoRoot } from "../../tests/e2e/lib/app.mjs";
import { Session } from "../../tests/e2e/lib/webdriver.mjs";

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

/**
 * Serves the page build on 127.0.0.1; `nextScript()` hears the epoch time of the next script
 * request. `extra` maps more paths to { type, body(sentText) }; with `standIn` (one of those paths)
 * the page loads that script before its own.
 */
export async function servePageBuild({ extra = {}, standIn = null } = {}) {
  const root = path.join(process.env.QUORVANE_BUILD_DIR ?? path.join(repoRoot, "build"), "web-dist");
  let listener = null;
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const own = extra["/" + rel];
    if (own) {
      let sent = "";
      req.on("data", (d) => (sent += d));
      req.on("end", () => {
        try {
          res.writeHead(200, { "content-type": own.type }).end(own.body(sent));
        } catch (e) {
          res.writeHead(500, { "content-type": "text/plain" }).end(String(e?.message ?? e));
        }
      });
      return;
    }
    if (rel === "index.html" && standIn) {
      const page = fs.readFileSync(path.join(root, rel), "utf8").replace("<head>", `<head><script src="${standIn}"></script>`);
      res.writeHead(200, { "content-type": TYPES[".html"] }).end(page);
      return;
    }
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

// The flags of a quiet baseline: no GPU (the program draws in software here too), nothing
// fetched or updated in the background, a profile of its own.
function quietFlags(profile) {
  const flags = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-quic", `--user-data-dir=${profile}`];
  // Its sandbox refuses to start as root.
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  return flags;
}

/**
 * Chromium in a real window on this display, driven through chromedriver with the same
 * WebDriver client the end-to-end tests use, showing `url`. The window is sized so that
 * the page gets `inner` ({ width, height }, CSS pixels). Answers { session, close() }.
 */
export async function chromiumSession(binary, url, inner) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qv-chromium-"));
  const port = await freePort();
  const driver = spawn("chromedriver", [`--port=${port}`], { stdio: "ignore", detached: true });
  const exited = new Promise((r) => driver.on("exit", r));
  let session = null;
  const close = async () => {
    await session?.end().catch(() => {});
    try {
      process.kill(-driver.pid, "SIGTERM");
    } catch {}
    await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };
  try {
    const base = `http://127.0.0.1:${port}`;
    const end = Date.now() + 30000;
    while (!(await fetch(base + "/status").then((r) => r.ok, () => false))) {
      if (Date.now() > end) throw new Error("chromedriver did not answer within 30 s");
      await new Promise((r) => setTimeout(r, 50));
    }
    session = await Session.create(base, { "goog:chromeOptions": { binary, args: quietFlags(profile) } });
    await session.cmd("POST", "/url", { url });
    if (inner) {
      const now = await session.execute("return { width: innerWidth, height: innerHeight }");
      const rect = await session.windowRect();
      await session.setWindowRect({ width: rect.width + inner.width - now.width, height: rect.height + inner.height - now.height });
    }
    return { session, close };
  } catch (e) {
    await close();
    throw e;
  }
}
