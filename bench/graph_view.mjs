// The knowledge graph with large collections: the time from opening the view until it
// is drawn, the worst frame while it opens and while it zooms in and out, and the frame
// times while panning, as medians, in the configuration the program picks for the display,
// each beside Chromium showing the same page build with the same notes on the same display.
// Runs alternate program, Chromium, ...; the ratios are the program's figure over Chromium's.
// First a sweep across the drawing styles' thresholds (graphMode.ts), in collections of two
// shapes: ordinary notes (three tags, two entities and a connection each) and notes that all
// share one tag; then the ordinary collection at large sizes.
//   SWEEP="150,250,500,1000,1999,2000+"  nodes plus edges: the most notes making at most that
//                                        many, or with "+" the fewest making at least that many
//   SHAPES="ordinary,one-tag"            SIZES="1000,5000,10000,100000" (notes)
// An empty list leaves its part out.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { chromiumBinary, chromiumSession, servePageBuild } from "./lib/chromium.mjs";
import { GRAPH_DRAWN, GRAPH_SHAPES, notesForParts, poll, selectAnswer } from "./lib/graph_db.mjs";
import { schemaOnlyDatabase } from "./lib/notes_db.mjs";
import { median } from "./lib/proc.mjs";

const list = (name, fallback) => (process.env[name] ?? fallback).split(",").filter(Boolean);
const SIZES = list("SIZES", "1000,5000,10000,100000").map(Number);
const SWEEP = list("SWEEP", "150,250,500,1000,1999,2000+");
const SHAPES = list("SHAPES", "ordinary,one-tag");
// Each collection measured: its name in the tables, its shape and its number of notes.
const CASES = [
  ...SHAPES.flatMap((shape) =>
    SWEEP.map((entry) => {
      const { notes, parts } = notesForParts(shape, parseInt(entry, 10), entry.endsWith("+"));
      return { name: `${shape} ${parts}`, shape, notes };
    }),
  ),
  ...SIZES.map((notes) => ({ name: `${notes} notes`, shape: "ordinary", notes })),
];
const RUNS = Number(process.env.RUNS ?? 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The pan runs inside the page, one step per frame, and leaves its result on the window;
// the bench only polls for it, so a frame longer than the driver's script limit is a
// slow figure, not a failed command.
const PAN = `const pane = document.querySelector(".react-flow__pane");
  const box = pane.getBoundingClientRect();
  let x = box.left + box.width / 2, y = box.top + box.height / 2;
  const send = (type, target) => target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, clientX: x, clientY: y, button: 0, buttons: 1 }));
  send("mousedown", pane);
  const gaps = [];
  let last = performance.now();
  const t0 = last;
  window.__benchPan = null;
  const step = (t) => { try {
    gaps.push(t - last);
    last = t;
    x += 4; y += 2;
    send("mousemove", window);
    // Sixty steps, or ten seconds for a page that draws few frames.
    if (gaps.length < 60 && t - t0 < 10000) requestAnimationFrame(step);
    else { send("mouseup", window); window.__benchPan = { gaps: gaps.slice(1), ms: performance.now() - t0 }; }
  } catch (e) { window.__benchPan = { error: String(e), gaps }; } };
  requestAnimationFrame(step);`;

// Frame gaps recorded from now on, one per animation frame, until asked for.
const RECORD = `window.__benchGaps = []; let last = performance.now();
  const tick = (t) => { window.__benchGaps.push(t - last); last = t; window.__benchTick = requestAnimationFrame(tick); };
  window.__benchTick = requestAnimationFrame(tick);`;
const TAKE_GAPS = `cancelAnimationFrame(window.__benchTick); const gaps = window.__benchGaps; window.__benchGaps = null; return gaps;`;
const QUIET_MS = Number(process.env.QUIET_MS ?? 2000);

// Ten wheel steps in at the pane's centre, one a frame, then ten out; the result comes once the
// drawing made for the last zoom is in (or after ten seconds), so the redraws count too.
const ZOOM = `const pane = document.querySelector(".react-flow__pane");
  const box = pane.getBoundingClientRect();
  const x = box.left + box.width / 2, y = box.top + box.height / 2;
  const layer = document.querySelector(".graph-large-layer");
  window.__benchZoom = null;
  let step = 0;
  const t0 = performance.now();
  const wheel = () => { try {
    pane.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, clientX: x, clientY: y, deltaMode: 0, deltaY: step < 10 ? -120 : 120 }));
    if (++step < 20) return requestAnimationFrame(wheel);
    if (layer) delete layer.dataset.graphDrawn;
    const wait = () => (!layer || layer.dataset.graphDrawn || performance.now() - t0 > 10000 ? (window.__benchZoom = { ms: performance.now() - t0 }) : requestAnimationFrame(wait));
    setTimeout(wait, 400);
  } catch (e) { window.__benchZoom = { error: String(e) }; } };
  requestAnimationFrame(wheel);`;

const LIMIT_MS = Number(process.env.LIMIT_MS ?? 120000);
const FAILED = { open: Infinity, openWorst: Infinity, zoomWorst: Infinity, frame: Infinity, worst: Infinity, frames: 0, panMs: 0, nodes: 0, edges: 0 };

// Opens the graph from the dashboard and measures it: the same scripts in either engine.
async function measure(session) {
  await session.waitFor(() => session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`), 60000, "the notes");
  const clicked = await session.execute(`${RECORD} document.querySelector('[data-testid="nav-graph"]').click();
    return performance.timeOrigin + performance.now();`);
  const drawn = await poll(() => session.executeAsync(GRAPH_DRAWN), LIMIT_MS);
  if (!drawn) return FAILED;
  // Opening ends once the page has been quiet a while after the drawing showed.
  await sleep(QUIET_MS);
  const openGaps = (await poll(() => session.execute(TAKE_GAPS), LIMIT_MS)) ?? [LIMIT_MS];
  await session.execute(RECORD);
  await session.execute(ZOOM);
  const zoomed = await poll(() => session.execute("return window.__benchZoom"), LIMIT_MS);
  if (zoomed?.error) throw new Error("zoom: " + zoomed.error);
  await sleep(QUIET_MS);
  const zoomGaps = (await poll(() => session.execute(TAKE_GAPS), LIMIT_MS)) ?? [LIMIT_MS];
  await sleep(1000);
  await session.execute(PAN).catch(() => null);
  const pan = await poll(() => session.execute("return window.__benchPan"), LIMIT_MS);
  if (pan?.error) throw new Error("pan: " + pan.error);
  const gaps = pan?.gaps ?? [];
  // A pan that never finished counts as one frame as long as the wait.
  const frame = gaps.length ? median(gaps) : LIMIT_MS;
  const worst = gaps.length ? Math.max(...gaps) : LIMIT_MS;
  return { open: drawn.t - clicked, openWorst: Math.max(...openGaps), zoomWorst: Math.max(...zoomGaps), nodes: drawn.nodes, edges: drawn.edges, style: drawn.style, frame, worst, frames: gaps.length, panMs: pan?.ms ?? LIMIT_MS };
}

// The page's size in the program's window, which Chromium's window is given too.
let inner = null;

async function inProgram(template) {
  const dirs = makeHome("qv-bench-graph-run-");
  fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
  fs.copyFileSync(template, dirs.dbPath);
  const app = await launchApp({ dirs });
  try {
    inner ??= await app.session.execute("return { width: innerWidth, height: innerHeight }");
    return await measure(app.session);
  } finally {
    await app.close();
    fs.rmSync(dirs.home, { recursive: true, force: true });
  }
}

async function inChromium(binary, url) {
  const browser = await chromiumSession(binary, url, inner);
  try {
    return await measure(browser.session);
  } finally {
    await browser.close();
  }
}

const fmt = (ms) => (Number.isFinite(ms) ? `${ms.toFixed(ms < 100 ? 1 : 0)} ms` : `> ${LIMIT_MS / 1000} s`);
const ratio = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? `${(a / b).toFixed(2)}` : "n/a");

const binary = chromiumBinary();
if (!binary) throw new Error("Chromium is not installed, so there is no baseline (scripts/lib/deps.sh bench installs it)");
// Chromium's page reads the same database file the program opens, through the server.
let current = null;
const server = await servePageBuild({
  standIn: "/bench/stand-in.js",
  extra: {
    "/bench/stand-in.js": { type: "text/javascript", body: () => fs.readFileSync(new URL("./lib/graph_stand_in.js", import.meta.url)) },
    "/bench/select": { type: "application/json", body: (sent) => selectAnswer(current, JSON.parse(sent)) },
  },
});
const template = await schemaOnlyDatabase();
const rows = [];
try {
  for (const { name, shape, notes: size } of CASES) {
    const db = path.join(path.dirname(template), `graph-${shape}-${size}.db`);
    fs.copyFileSync(template, db);
    GRAPH_SHAPES[shape].fill(db, size);
    current = db;
    const ours = [], theirs = [];
    for (let i = 0; i < RUNS; i++) {
      ours.push(await inProgram(db));
      theirs.push(await inChromium(binary, server.url));
    }
    const m = (runs, k) => median(runs.map((r) => r[k]));
    const shown = ours.find((r) => r.nodes) ?? ours[0];
    const seen = theirs.find((r) => r.nodes) ?? theirs[0];
    if (seen.nodes !== shown.nodes || seen.edges !== shown.edges) {
      console.log(`  (Chromium drew ${seen.nodes} nodes and ${seen.edges} edges: not the same graph)`);
    }
    console.log(`graph of ${size} ${shape} notes (${shown.nodes} nodes, ${shown.edges} edges, ${shown.style} style), median of ${RUNS}, program / Chromium on the same page build`);
    const line = (label, k) => {
      const [a, b] = [m(ours, k), m(theirs, k)];
      rows.push({ name, label, a, b });
      console.log(`  ${label.padEnd(30)} ${fmt(a).padStart(9)} / ${fmt(b).padStart(9)} = ${ratio(a, b)}`);
    };
    line("open -> drawn", "open");
    line("worst frame while opening", "openWorst");
    line("worst frame while zooming", "zoomWorst");
    line("frame time while panning", "frame");
    line("worst frame while panning", "worst");
  }
} finally {
  await server.close();
}
// One row per collection, one column per figure: the sweep reads down its thresholds.
console.log("\nall collections, program / Chromium (ratio)");
const labels = [...new Set(rows.map((r) => r.label))];
console.log(`  ${"".padEnd(16)}${labels.map((l) => l.padStart(32)).join("")}`);
for (const { name } of CASES) {
  const cells = labels.map((label) => rows.find((r) => r.name === name && r.label === label)).map((r) => `${fmt(r.a)} / ${fmt(r.b)} (${ratio(r.a, r.b)})`.padStart(32));
  console.log(`  ${name.padEnd(16)}${cells.join("")}`);
}
