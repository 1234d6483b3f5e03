// Start-up and idle memory, side by side with Chromium showing the same page build:
// process start to the page's first script and to DOMContentLoaded, and the whole
// process tree's memory once the page is idle. Runs alternate program, Chromium, ...
import { launchApp } from "../tests/e2e/lib/app.mjs";
import { chromiumBinary, servePageBuild, startChromium } from "./lib/chromium.mjs";
import { childrenOf, descendants, memoryOf, median, processStartMs } from "./lib/proc.mjs";

const RUNS = Math.max(7, Number(process.env.RUNS ?? 7));
const IDLE_MS = 3000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function ours() {
  const app = await launchApp();
  try {
    const appPid = childrenOf(app.driverPid).find(Boolean);
    const started = processStartMs(appPid);
    const t = await app.session.execute(`
      const nav = performance.getEntriesByType("navigation")[0];
      const main = performance.getEntriesByType("resource").find((e) => e.initiatorType === "script");
      return { origin: performance.timeOrigin, script: main ? main.responseEnd : nav.domInteractive,
               dcl: nav.domContentLoadedEventStart };`);
    await sleep(IDLE_MS);
    const mem = memoryOf([appPid, ...descendants(appPid)]);
    return { script: t.origin + t.script - started, dcl: t.origin + t.dcl - started, ...mem };
  } finally {
    await app.close();
  }
}

async function chromium(binary, server) {
  const script = server.nextScript();
  const browser = startChromium(binary, server.url);
  try {
    const started = processStartMs(browser.pid);
    const at = await Promise.race([script, sleep(60000).then(() => null)]);
    if (at === null) throw new Error("Chromium never asked for the page's script");
    await sleep(IDLE_MS);
    return { script: at - started, ...memoryOf([browser.pid, ...descendants(browser.pid)]) };
  } finally {
    await browser.stop();
  }
}

const binary = chromiumBinary();
const server = binary ? await servePageBuild() : null;
const results = { ours: [], chromium: [] };
for (let i = 0; i < RUNS; i++) {
  results.ours.push(await ours());
  if (binary) results.chromium.push(await chromium(binary, server));
}
await server?.close();

const med = (list, key) => median(list.map((r) => r[key]));
const fmt = (n) => n.toFixed(0);
console.log(`start-up, medians of ${RUNS}, interleaved with Chromium showing the same page build`);
console.log(`  process start -> DOMContentLoaded:  ${fmt(med(results.ours, "dcl"))} ms`);
console.log(`  process start -> first script:      ${fmt(med(results.ours, "script"))} ms`);
if (!binary) {
  console.log("  Chromium not installed: no baseline (apt-get install chromium)");
  console.log(`  idle process tree PSS: ${fmt(med(results.ours, "pssMB"))} MB`);
  process.exitCode = 1;
} else {
  const [a, b] = [med(results.ours, "script"), med(results.chromium, "script")];
  console.log(`  first script, ours / Chromium:      ${fmt(a)} ms / ${fmt(b)} ms = ${(a / b).toFixed(2)}`);
  const [p, q] = [med(results.ours, "pssMB"), med(results.chromium, "pssMB")];
  console.log(`  idle tree PSS, ours / Chromium:     ${fmt(p)} MB / ${fmt(q)} MB = ${(p / q).toFixed(2)}`);
  const [r, s] = [med(results.ours, "rssMB"), med(results.chromium, "rssMB")];
  console.log(`  idle tree RSS, ours / Chromium:     ${fmt(r)} MB / ${fmt(s)} MB = ${(r / s).toFixed(2)}`);
}
for (const e of results.ours.at(-1).each) console.log(`    ${e.name.padEnd(22)} ${fmt(e.pssMB)} MB PSS`);
