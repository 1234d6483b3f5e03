// Memory of opening and leaving the knowledge graph with a large collection: the process
// tree's PSS after start (the baseline), then after each round of Graph -> Dashboard, as a
// ratio to it; and how long leaving the graph takes (click until the view is gone), as medians.
// Then the same after a rest on the dashboard (REST_MS), when the page's garbage has been collected.
// NOTES (default 10000), ROUNDS (default 20), REST_MS (default 20000); VIEW=notes (or another
// view's name) makes the same rounds with that view in place of the graph, as a control.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { GRAPH_DRAWN, fillGraphNotes, poll } from "./lib/graph_db.mjs";
import { schemaOnlyDatabase } from "./lib/notes_db.mjs";
import { childrenOf, descendants, median, memoryOf } from "./lib/proc.mjs";

const NOTES = Number(process.env.NOTES ?? 10000);
const ROUNDS = Number(process.env.ROUNDS ?? 20);
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 180000);
const REST_MS = Number(process.env.REST_MS ?? 20000);
const VIEW = process.env.VIEW ?? "graph";
// The graph counts as open once drawn; another view once it is shown.
const opened = (session) =>
  VIEW === "graph"
    ? session.executeAsync(GRAPH_DRAWN)
    : session.execute(`return !!document.querySelector('[data-testid="view-${VIEW}"]') && !document.querySelector('[data-testid="view-dashboard"]')`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const template = await schemaOnlyDatabase();
fillGraphNotes(template, NOTES);
const dirs = makeHome("qv-bench-graph-memory-");
fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
fs.copyFileSync(template, dirs.dbPath);
const app = await launchApp({ dirs });
const { session } = app;
const started = Date.now();
try {
  const notesShown = () => session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`);
  if (!(await poll(notesShown, LIMIT_MS))) throw new Error("the notes never showed");
  const pid = childrenOf(app.driverPid).find(Boolean);
  const tree = () => memoryOf([pid, ...descendants(pid)]);
  const web = (m) => m.each.filter((e) => e.name.startsWith("WebKitWebProces")).reduce((a, e) => a + e.pssMB, 0);
  await sleep(3000);
  const start = tree();
  console.log(`${VIEW} view open and leave with ${NOTES} notes, ${ROUNDS} rounds`);
  console.log(`  after start: tree PSS ${start.pssMB.toFixed(0)} MB (web process ${web(start).toFixed(0)} MB)`);
  const opens = [];
  const leaves = [];
  let worst = start.pssMB;
  let last = start;
  for (let round = 1; round <= ROUNDS; round++) {
    const clicked = await session.execute(`document.querySelector('[data-testid="nav-${VIEW}"]').click(); return Date.now();`);
    const drawn = await poll(() => opened(session), LIMIT_MS);
    if (!drawn) throw new Error(`round ${round}: the ${VIEW} view was not shown within ${LIMIT_MS} ms`);
    opens.push(Date.now() - clicked);
    worst = Math.max(worst, tree().pssMB);
    const left = await session.execute(`document.querySelector('[data-testid="nav-dashboard"]').click(); return Date.now();`);
    const gone = await poll(() => session.execute(`return !document.querySelector('[data-testid="view-${VIEW}"]')`), LIMIT_MS);
    if (!gone) throw new Error(`round ${round}: the ${VIEW} view did not leave within ${LIMIT_MS} ms`);
    leaves.push(Date.now() - left);
    await sleep(1000);
    last = tree();
    worst = Math.max(worst, last.pssMB);
    console.log(
      `  round ${round}: tree PSS ${last.pssMB.toFixed(0)} MB = ${(last.pssMB / start.pssMB).toFixed(2)} x start ` +
        `(web process ${web(last).toFixed(0)} MB); open ${opens.at(-1)} ms, leave ${leaves.at(-1)} ms`,
    );
  }
  console.log(`  end / start: ${(last.pssMB / start.pssMB).toFixed(2)}; highest seen / start (also while shown): ${(worst / start.pssMB).toFixed(2)}`);
  await sleep(REST_MS);
  const rested = tree();
  console.log(
    `  after ${REST_MS / 1000} s on the dashboard: tree PSS ${rested.pssMB.toFixed(0)} MB = ${(rested.pssMB / start.pssMB).toFixed(2)} x start ` +
      `(web process ${web(rested).toFixed(0)} MB)`,
  );
  console.log(`  open (click to drawn) median ${median(opens)} ms; leave (click to gone) median ${median(leaves)} ms; run took ${((Date.now() - started) / 60000).toFixed(1)} min`);
} finally {
  await app.close();
  fs.rmSync(dirs.home, { recursive: true, force: true });
}
