// The knowledge graph with large collections: buildGraphModel alone (in the page
// process's engine, through the page), the time from opening the view until it is
// drawn, and the frame times while panning, as medians.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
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
    // Pan: the page drags its own pane one step per frame (events sent through
    // the driver would hold frames back until the whole drag is done) and
    // records the time between frames.
    const pan = await session.executeAsync(`const done = arguments[0];
      const pane = document.querySelector(".react-flow__pane");
      const box = pane.getBoundingClientRect();
      let x = box.left + box.width / 2, y = box.top + box.height / 2;
      const send = (type, target) => target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, clientX: x, clientY: y, button: 0, buttons: 1 }));
      send("mousedown", pane);
      const gaps = [];
      let last = performance.now();
      const t0 = last;
      const step = (t) => { try {
        gaps.push(t - last);
        last = t;
        x += 4; y += 2;
        send("mousemove", window);
        // Sixty steps, or ten seconds for a page that draws few frames.
        if (gaps.length < 60 && t - t0 < 10000) requestAnimationFrame(step);
        else { send("mouseup", window); done({ gaps: gaps.slice(1), ms: performance.now() - t0 }); }
      } catch (e) { done({ error: String(e), gaps }); } };
      requestAnimationFrame(step);`);
    if (pan.error) throw new Error("pan: " + pan.error);
    const gaps = pan.gaps;
    const frame = median(gaps);
    const worst = Math.max(...gaps);
    const frames = gaps.length, panMs = pan.ms;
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
