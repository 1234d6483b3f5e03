// Memory while switching views with 10,000 notes: the process tree's PSS (the program and
// its web and network processes) after start, then after every round through the sidebar's
// views (one view every SWITCH_MS), as a ratio to the value after start. The default is a
// shortened run (MINUTES=3, a switch every 2 s); MINUTES=30 SWITCH_MS=20000 is the long one.
// GRAPH=0 leaves the knowledge graph out of the round; VIEWS names the views of the round.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { fillNotes, schemaOnlyDatabase, whenShown } from "./lib/notes_db.mjs";
import { pollPage } from "./lib/page_poll.mjs";
import { childrenOf, descendants, memoryOf } from "./lib/proc.mjs";
import { renderingLine, runBench } from "./lib/rendering.mjs";

const NOTES = Number(process.env.NOTES ?? 10000);
const MINUTES = Number(process.env.MINUTES ?? 3);
const SWITCH_MS = Number(process.env.SWITCH_MS ?? 2000);
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 300000);
const WITH_GRAPH = process.env.GRAPH !== "0";
// VIEWS=dashboard,notes narrows the round, to find which view holds memory.
const VIEWS = (process.env.VIEWS ?? "dashboard,notes,write,search,focus,graph").split(",")
  .filter((v) => v !== "graph" || WITH_GRAPH);
// After the round the page rests on the dashboard this long: what the engine frees then was
// garbage not yet collected; what stays is held.
const REST_S = Number(process.env.REST_S ?? 30);
const TARGET = 1.2;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The click is handed to the page's own next task, so a view that takes longer than the
// driver's script limit to draw does not fail the command; the bench polls for the view.
const CLICK = `const id = arguments[0];
  setTimeout(() => document.querySelector('[data-testid="nav-' + id + '"]').click(), 0);`;
const SHOWING = `const views = document.querySelectorAll('main > [data-testid^="view-"]');
  return views.length === 1 && views[0].dataset.testid === "view-" + arguments[0];`;

const mb = (n) => `${n.toFixed(0)} MB`;
const each = (mem) => mem.each.map((e) => `${e.name} ${mb(e.pssMB)}`).join(", ");
// PSS shares library pages with whatever else runs on the machine; private dirty memory is the tree's own.
const dirty = (mem, start) => `; private dirty ${mb(mem.dirtyMB)} = ${(mem.dirtyMB / start.dirtyMB).toFixed(2)} x start`;

await runBench("view_memory", async () => {
  const template = path.join(path.dirname(await schemaOnlyDatabase()), "memory.db");
  fs.copyFileSync(path.join(path.dirname(template), "quorvane.db"), template);
  fillNotes(template, NOTES);
  const dirs = makeHome("qv-bench-memory-");
  fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
  fs.copyFileSync(template, dirs.dbPath);
  const app = await launchApp({ dirs, waitForPage: false });
  try {
    if (!(await whenShown(app.session, `Bench note ${String(NOTES).padStart(5, "0")}`, 120000))) throw new Error("the newest note never showed");
    const pid = childrenOf(app.driverPid).find(Boolean);
    const tree = () => memoryOf([pid, ...descendants(pid)]);
    await sleep(3000);
    const start = tree();
    console.log(`view switching with ${NOTES} notes, a view every ${SWITCH_MS / 1000} s for ${MINUTES} min: ${VIEWS.join(", ")}`);
    console.log(VIEWS.includes("graph") ? "  the knowledge graph is in the round" : "  the knowledge graph is LEFT OUT of the round");
    console.log(`  ${renderingLine(app)}`);
    console.log(`  tree PSS after start: ${mb(start.pssMB)} (${each(start)}); private dirty ${mb(start.dirtyMB)}`);
    const slowest = {};
    const began = Date.now();
    const end = began + MINUTES * 60000;
    let last = start;
    for (let i = 0; Date.now() < end; i++) {
      const [from, view] = [VIEWS[(i + VIEWS.length - 1) % VIEWS.length], VIEWS[i % VIEWS.length]];
      const t0 = Date.now();
      await app.session.execute(CLICK, [view]);
      if (!(await pollPage(() => app.session.execute(SHOWING, [view]), LIMIT_MS))) {
        throw new Error(`switching from ${from} to ${view} took more than ${LIMIT_MS / 1000} s${VIEWS.includes("graph") ? " (GRAPH=0 leaves the graph out)" : ""}`);
      }
      const took = Date.now() - t0;
      slowest[view] = Math.max(slowest[view] ?? 0, took);
      await sleep(Math.max(0, SWITCH_MS - took));
      if (i % VIEWS.length === VIEWS.length - 1) {
        last = tree();
        console.log(`  after ${((Date.now() - began) / 60000).toFixed(1)} min: ${mb(last.pssMB)} = ${(last.pssMB / start.pssMB).toFixed(2)} x start${dirty(last, start)}`);
      }
    }
    last = tree();
    const r = last.pssMB / start.pssMB;
    console.log(`  slowest switch to each view: ${VIEWS.map((v) => `${v} ${((slowest[v] ?? 0) / 1000).toFixed(1)} s`).join(", ")}`);
    console.log(`  tree PSS at the end: ${mb(last.pssMB)} (${each(last)})`);
    console.log(`  end / start: ${mb(last.pssMB)} / ${mb(start.pssMB)} = ${r.toFixed(2)} (target <= ${TARGET}: ${r <= TARGET ? "met" : "not met"})${dirty(last, start)}`);
    if (REST_S > 0) {
      await app.session.execute(CLICK, ["dashboard"]);
      await pollPage(() => app.session.execute(SHOWING, ["dashboard"]), LIMIT_MS);
      await sleep(REST_S * 1000);
      const rested = tree();
      console.log(`  after ${REST_S} s at rest on the dashboard: ${mb(rested.pssMB)} = ${(rested.pssMB / start.pssMB).toFixed(2)} x start (${each(rested)})${dirty(rested, start)}`);
    }
  } finally {
    await app.close().catch(() => {});
    fs.rmSync(dirs.home, { recursive: true, force: true });
  }
});
