// Start-up: process start to the page's first script and to DOMContentLoaded,
// and the resident memory of the whole process tree once the page is idle.
import { launchApp } from "../tests/e2e/lib/app.mjs";
import { childrenOf, descendants, memoryOf, median, processStartMs } from "./lib/proc.mjs";

const RUNS = Number(process.env.RUNS ?? 5);
const results = [];
for (let i = 0; i < RUNS; i++) {
  const app = await launchApp();
  const appPid = childrenOf(app.driverPid).find(Boolean);
  const started = processStartMs(appPid);
  const t = await app.session.execute(`
    const nav = performance.getEntriesByType("navigation")[0];
    const main = performance.getEntriesByType("resource").find((e) => e.initiatorType === "script");
    return { origin: performance.timeOrigin, script: main ? main.responseEnd : nav.domInteractive,
             dcl: nav.domContentLoadedEventStart };`);
  await new Promise((r) => setTimeout(r, 2000));
  const mem = memoryOf([appPid, ...descendants(appPid)]);
  results.push({ script: t.origin + t.script - started, dcl: t.origin + t.dcl - started, ...mem });
  await app.close();
}
const fmt = (n) => n.toFixed(0);
console.log(`start-up over ${RUNS} runs (median)`);
console.log(`  process start -> first script:     ${fmt(median(results.map((r) => r.script)))} ms`);
console.log(`  process start -> DOMContentLoaded: ${fmt(median(results.map((r) => r.dcl)))} ms`);
console.log(`  idle process tree RSS:             ${fmt(median(results.map((r) => r.rssMB)))} MB`);
console.log(`  idle process tree PSS:             ${fmt(median(results.map((r) => r.pssMB)))} MB`);
for (const e of results.at(-1).each) console.log(`    ${e.name.padEnd(22)} ${fmt(e.rssMB)} MB RSS`);
