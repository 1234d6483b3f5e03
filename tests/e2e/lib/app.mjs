// Starts the real program under the current DISPLAY: either driven through
// WebKitWebDriver (launchApp) or as the plain product binary (startProduct).
import { spawn, execFile } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, afterEach } from "node:test";
import { Session } from "./webdriver.mjs";
import { WAIT_FLOOR_MS, sleep, waitUntil } from "./wait.mjs";
import { forgetToasts, recordToasts } from "./toasts.mjs";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const buildDir = process.env.QUORVANE_BUILD_DIR ?? path.join(repoRoot, "build");
export const binaries = {
  e2e: path.join(buildDir, "tests", "quorvane-e2e"),
  product: path.join(buildDir, "quorvane"),
  closeWindow: path.join(buildDir, "tests", "close_window"),
};

export const APP_ID = "com.quorvane.desktop";

// Every home made here is removed when the test file's process ends.
const homes = new Set();
process.on("exit", () => {
  for (const home of homes) {
    try {
      fs.rmSync(home, { recursive: true, force: true });
    } catch {
      // A home a test left frozen (chattr +i) stays; the system's temp cleaning takes it.
    }
  }
});

/** A fresh home folder with the program's per-user folders named. */
export function makeHome(prefix = "qv-e2e-") {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  homes.add(home);
  return {
    home,
    configDir: path.join(home, ".config", APP_ID),
    dataDir: path.join(home, ".local", "share", APP_ID),
    dbPath: path.join(home, ".config", APP_ID, "quorvane.db"),
  };
}

export function freePort() {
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

// A busy machine starts a web view slowly; an ending program may flush its stores for a while.
const STARTUP_MS = Math.max(60000, WAIT_FLOOR_MS);
const EXIT_MS = 30000;

function envFor(home, extra = {}) {
  const env = { ...process.env, HOME: home, ...extra };
  for (const k of ["XDG_CONFIG_HOME", "XDG_DATA_HOME"]) if (!(k in extra)) delete env[k];
  return env;
}

// The programs started by launchApp that are still open.
const openApps = new Set();

// A test that failed half-way must not hand its open dialog, held keys or half-done page to the
// next one: after a failure the page starts afresh. Tests that pass keep the page as they left it
// (a file's tests may build on each other), with their recorded toasts marked taken.
// (Only under the test runner: the benchmarks use this harness as plain scripts.)
const underTestRunner = Boolean(process.env.NODE_TEST_CONTEXT) || process.execArgv.includes("--test");
if (underTestRunner) afterEach(async (t) => {
  for (const app of openApps) {
    const { session } = app;
    try {
      if (t.passed === false) {
        await reportPage(app);
        await session.releaseActions();
        await session.refresh();
        await waitForApp(session);
      } else {
        await forgetToasts(session);
      }
    } catch {
      // A window the test closed itself has nothing to clean.
    }
  }
});

// Whatever a file's tests left open (a test that failed before its close) ends with the file.
if (underTestRunner) after(async () => {
  for (const app of [...openApps]) await app.close().catch(() => {});
});

// What the page showed when a test failed, for the report: a wait that timed out names only
// what it waited for.
const PAGE_STATE = `
  const done = arguments[arguments.length - 1];
  const label = (el) => el ? (el.dataset?.testid ?? el.getAttribute?.("aria-label") ?? el.tagName.toLowerCase()) : "none";
  const state = {
    views: [...document.querySelectorAll('[data-testid^="view-"]')].map((v) => label(v) + " opacity " + getComputedStyle(v).opacity),
    dialogs: [...document.querySelectorAll('[role="dialog"]')].map(label),
    animations: document.getAnimations().map((a) => a.playState + " " + label(a.effect?.target)),
    focus: label(document.activeElement),
    hidden: document.hidden,
  };
  let frames = 0;
  const tick = () => { frames++; id = requestAnimationFrame(tick); };
  let id = requestAnimationFrame(tick);
  setTimeout(() => { cancelAnimationFrame(id); done({ ...state, framesInTwoSeconds: frames }); }, 2000);`;

async function reportPage(app) {
  const state = await app.session.executeAsync(PAGE_STATE).catch((e) => ({ error: e.message }));
  const tail = app.logs().trimEnd().split("\n").slice(-30).join("\n");
  console.log(`--- after the failure the page showed: ${JSON.stringify(state)}\n--- the program's last output:\n${tail}\n---`);
}

/** The pids of the processes whose parent is `pid`, read from /proc. */
function childrenOf(pid) {
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      // The command name in parentheses may hold spaces; the parent pid is the second field after it.
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) found.push(Number(entry));
    } catch {
      // The process ended while we read.
    }
  }
  return found;
}

/** Whether `pid` still runs (a zombie has ended: it only waits for its parent to reap it). */
export function running(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
  } catch {
    return false;
  }
}

/**
 * Launches the program through WebKitWebDriver and waits for the page.
 * Answers { session, dirs, driverPid, programPid, logs(), close() }.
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
  let driverDone = false;
  const driverExit = new Promise((r) => driver.on("exit", () => r((driverDone = true))));
  const base = `http://127.0.0.1:${port}`;
  const end = Date.now() + STARTUP_MS;
  for (;;) {
    try {
      const res = await fetch(base + "/status");
      if (res.ok) break;
    } catch {}
    if (driverDone || Date.now() > end) {
      driver.kill("SIGKILL");
      throw new Error(`WebKitWebDriver did not answer on port ${port} within ${STARTUP_MS} ms: ${output}`);
    }
    await sleep(50);
  }
  const session = await Session.create(base, {
    "webkitgtk:browserOptions": { binary: binaries.e2e, args: [] },
  });
  const programPid = childrenOf(driver.pid).find((pid) => {
    try {
      return fs.readlinkSync(`/proc/${pid}/exe`) === fs.realpathSync(binaries.e2e);
    } catch {
      return false;
    }
  });
  let closed = false;
  const app = {
    session,
    dirs,
    driverPid: driver.pid,
    programPid,
    logs: () => output,
    /** Closes the window, waits until the program has ended (its exit writes done) and stops the driver. */
    async close() {
      if (closed) return;
      closed = true;
      openApps.delete(app);
      try {
        await session.closeWindow();
      } catch {}
      try {
        await session.end();
      } catch {}
      let failure = null;
      if (programPid !== undefined) {
        try {
          await waitUntil(() => !running(programPid), EXIT_MS, `the program (pid ${programPid}) to exit`, 20);
        } catch (e) {
          failure = e;
          process.kill(programPid, "SIGKILL");
        }
      }
      if (!driverDone) driver.kill("SIGTERM");
      // A timer left pending would keep the test file's process alive for its whole length.
      let timer;
      await Promise.race([driverExit, new Promise((r) => (timer = setTimeout(r, EXIT_MS)))]);
      clearTimeout(timer);
      if (!driverDone) driver.kill("SIGKILL");
      if (failure) throw failure;
    },
  };
  openApps.add(app);
  try {
    if (waitForPage) await waitForApp(session);
  } catch (e) {
    await app.close().catch(() => {});
    throw new Error(`${e.message}\n--- driver and program output:\n${output}`);
  }
  return app;
}

/** Waits until the page API exists and the document has loaded; then records its toasts. */
export async function waitForApp(session, ms = STARTUP_MS) {
  await session.waitFor(
    () => session.execute("return document.readyState === 'complete' && !!window.__QUORVANE__"),
    ms,
    "the page to load",
  );
  await recordToasts(session);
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
export function waitForWindow(title = "Quorvane", ms = STARTUP_MS) {
  const found = () => new Promise((r) =>
    execFile("xdotool", ["search", "--name", `^${title}$`], (err, out) => r(!err && out.trim().length > 0)));
  return waitUntil(found, ms, `a window named ${title}`);
}

export { waitUntil };

/** Saves a screenshot under build/e2e-shots/ and answers its path. */
export async function saveScreenshot(session, name) {
  const dir = path.join(buildDir, "e2e-shots");
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${name}.png`);
  fs.writeFileSync(file, await session.screenshot());
  return file;
}
