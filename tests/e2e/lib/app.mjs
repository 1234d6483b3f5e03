// Starts the real program under the current DISPLAY: either driven through
// WebKitWebDriver (launchApp) or as the plain product binary (startProduct).
import { spawn, execFile } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Session } from "./webdriver.mjs";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const buildDir = process.env.QUORVANE_BUILD_DIR ?? path.join(repoRoot, "build");
export const binaries = {
  e2e: path.join(buildDir, "tests", "quorvane-e2e"),
  product: path.join(buildDir, "quorvane"),
  closeWindow: path.join(buildDir, "tests", "close_window"),
};

export const APP_ID = "com.quorvane.desktop";

/** A fresh home folder with the program's per-user folders named. */
export function makeHome(prefix = "qv-e2e-") {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  return {
    home,
    configDir: path.join(home, ".config", APP_ID),
    dataDir: path.join(home, ".local", "share", APP_ID),
    dbPath: path.join(home, ".config", APP_ID, "quorvane.db"),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function envFor(home, extra = {}) {
  const env = { ...process.env, HOME: home, ...extra };
  for (const k of ["XDG_CONFIG_HOME", "XDG_DATA_HOME"]) if (!(k in extra)) delete env[k];
  return env;
}

/**
 * Launches the program through WebKitWebDriver and waits for the page.
 * Answers { session, dirs, logs(), close() }.
 */
export async function launchApp({ dirs = makeHome(), env = {}, waitForPage = true } = {}) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=local"], {
    env: envFor(dirs.home, env),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  driver.stdout.on("data", (d) => (output += d));
  driver.stderr.on("data", (d) => (output += d));
  const driverExit = new Promise((r) => driver.on("exit", r));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      const res = await fetch(base + "/status");
      if (res.ok) break;
    } catch {}
    if (i > 100) throw new Error("WebKitWebDriver did not start: " + output);
    await sleep(50);
  }
  const session = await Session.create(base, {
    "webkitgtk:browserOptions": { binary: binaries.e2e, args: [] },
  });
  if (waitForPage) await waitForApp(session);
  let closed = false;
  return {
    session,
    dirs,
    driverPid: driver.pid,
    logs: () => output,
    /** Closes the window (the program exits) and stops the driver. */
    async close() {
      if (closed) return;
      closed = true;
      try {
        await session.closeWindow();
      } catch {}
      try {
        await session.end();
      } catch {}
      driver.kill("SIGTERM");
      await Promise.race([driverExit, sleep(3000)]);
      // Give the program its exit writes before anyone reads the files.
      await sleep(300);
    },
  };
}

/** Waits until the page API exists and the document has loaded. */
export async function waitForApp(session, ms = 15000) {
  await session.waitFor(
    () => session.execute("return document.readyState === 'complete' && !!window.__QUORVANE__"),
    ms,
    "the page to load",
  );
}

/** Starts the product binary itself; answers { child, exit: Promise<{code, signal}>, stderr() }. */
export function startProduct({ dirs = makeHome(), env = {} } = {}) {
  const child = spawn(binaries.product, [], { env: envFor(dirs.home, env), stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  child.stdout.on("data", () => {});
  const exit = new Promise((r) => child.on("exit", (code, signal) => r({ code, signal })));
  return { child, dirs, exit, stderr: () => stderr };
}

/** Asks the window titled `title` to close, as a window manager would. */
export function closeWindowNamed(title = "Quorvane") {
  return new Promise((resolve, reject) =>
    execFile(binaries.closeWindow, [title], (err, _o, stderr) => (err ? reject(new Error(stderr || err.message)) : resolve())),
  );
}

/** Waits until an X window with this title exists. */
export async function waitForWindow(title = "Quorvane", ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const found = await new Promise((r) =>
      execFile("xdotool", ["search", "--name", `^${title}$`], (err, out) => r(!err && out.trim().length > 0)),
    );
    if (found) return;
    await sleep(100);
  }
  throw new Error(`no window named ${title}`);
}

/** Saves a screenshot under build/e2e-shots/ and answers its path. */
export async function saveScreenshot(session, name) {
  const dir = path.join(buildDir, "e2e-shots");
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${name}.png`);
  fs.writeFileSync(file, await session.screenshot());
  return file;
}
