// The knowledge graph with large collections: buildGraphModel alone (in the page
// process's engine, through the page), the time from opening the view until it is
// drawn, and the frame times while panning, as medians.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { elementArg } from "../tests/e2e/lib/webdriver.mjs";
import { execDb, queryDb } from "../tests/e2e/lib/db.mjs";
import { median } from "./lib/proc.mjs";

const SIZES = (process.env.SIZES ?? "1000,5000").split(",").map(Number);
const RUNS = Number(process.env.RUNS ?? 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function schemaOnly() {
  const dirs = makeHome("qv-bench-graph-");
  const app = await launchApp({ dirs });
  await app.session.waitFor(() => fs.existsSync(dirs.dbPath) && queryDb(dirs.dbPath, "SELECT count(*) AS n FROM notes")[0].n === 1, 10000, "the welcome note");
  await app.close();
  execDb(dirs.dbPath, "DELETE FROM notes; PRAGMA wal_checkpoint(TRUNCATE);");
  return dirs.dbPath;
}

// Each note: three of 60 tags, two of 200 entities, a connection to an earlier note's title.
function fill(dbPath, count) {
  execDb(dbPath, `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
    INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
    SELECT printf('g-%05d', i), printf('Graph note %05d', i), 'body',
           printf('["tag%d","tag%d","tag%d"]', i % 60, (i * 7) % 60, (i * 13) % 60),
           printf('["Entity %d","Entity %d"]', i % 200, (i * 3) % 200),
           printf('["Graph note %05d"]', max(1, i - 1 - (i % 5))), '', 'text',
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'),
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'), ''
    FROM n;
    PRAGMA wal_checkpoint(TRUNCATE);`);
}

const DRAWN = `const done = arguments[0];
  const nodes = document.querySelectorAll(".react-flow__node");
  const shown = [...nodes].some((n) => getComputedStyle(n).visibility !== "hidden");
  const edges = document.querySelectorAll(".react-flow__edge").length;
  if (!shown || edges === 0) return done(null);
  requestAnimationFrame(() => done({ t: performance.timeOrigin + performance.now(), nodes: nodes.length, edges }));`;

async function once(template, size) {
  const dirs = makeHome("qv-bench-graph-run-");
  fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
  fs.copyFileSync(template, dirs.dbPath);
  const app = await launchApp({ dirs });
  const { session } = app;
  try {
    await session.waitFor(() => session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`), 30000, "the notes");
    const clicked = await session.execute(`document.querySelector('[data-testid="nav-graph"]').click();
      return performance.timeOrigin + performance.now();`);
    let drawn = null;
    const end = Date.now() + 120000;
    while (!drawn && Date.now() < end) {
      drawn = await session.executeAsync(DRAWN).catch(() => null);
      if (!drawn) await sleep(20);
    }
    if (!drawn) throw new Error(`graph of ${size} notes never drew`);
    await sleep(1000);
    // Pan: a pointer drag across the pane while the page records frame gaps.
    await session.execute(`window.__gaps = []; let last = performance.now();
      const tick = (t) => { window.__gaps.push(t - last); last = t; if (window.__gaps.length < 400) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);`);
    const pane = elementArg(await session.find(".react-flow__pane"));
    const moves = [];
    for (let i = 0; i < 30; i++) moves.push({ type: "pointerMove", duration: 16, origin: "pointer", x: 8, y: 4 });
    const panStart = Date.now();
    await session.cmd("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
        { type: "pointerMove", duration: 0, origin: pane, x: 0, y: 0 },
        { type: "pointerDown", button: 0 }, ...moves, { type: "pointerUp", button: 0 }] }],
    });
    const panMs = Date.now() - panStart;
    await sleep(500);
    const gaps = (await session.execute("return window.__gaps")).slice(1);
    // No frame at all means the page was busy for the whole pan.
    const frame = gaps.length ? median(gaps) : panMs;
    const worst = gaps.length ? Math.max(...gaps) : panMs;
    return { open: drawn.t - clicked, nodes: drawn.nodes, edges: drawn.edges, frame, worst, frames: gaps.length, panMs };
  } finally {
    await app.close();
    fs.rmSync(dirs.home, { recursive: true, force: true });
  }
}

const template = await schemaOnly();
for (const size of SIZES) {
  const db = path.join(path.dirname(template), `graph-${size}.db`);
  fs.copyFileSync(template, db);
  fill(db, size);
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await once(db, size));
  const m = (k) => median(runs.map((r) => r[k])).toFixed(0);
  console.log(`graph of ${size} notes (${runs[0].nodes} nodes, ${runs[0].edges} edges), median of ${RUNS}`);
  console.log(`  open -> drawn:           ${m("open")} ms`);
  console.log(`  frame time while panning: ${median(runs.map((r) => r.frame)).toFixed(1)} ms (worst ${m("worst")} ms, ${m("frames")} frames over a ${m("panMs")} ms pan)`);
}
