// A large knowledge graph in the real window: drawn in one layer, the node under the pointer
// lifted onto the graph component, where it clicks into the side panel and drags to a place
// saved in "graph.json", like a node of a small graph. It is fitted whole when first shown and
// by Fit View, connects in Connect mode, hides the selected node and edge on Delete, and shows
// arrowheads (where the boxes leave room) and moving dashes once zoomed in.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { fillGraphNotes } from "./lib/graph_notes.mjs";
import { xPointer } from "./lib/xpointer.mjs";

const NOTES = 1000;
const dirs = makeHome("qv-e2e-graph-large-");
const graphFile = path.join(dirs.dataDir, "graph.json");
let app;

before(async () => {
  app = await launchApp({ dirs });
  await app.session.waitFor(() => fs.existsSync(dirs.dbPath) && queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 10000, "the welcome note");
  await app.close();
  execDb(dirs.dbPath, "DELETE FROM notes");
  fillGraphNotes(dirs.dbPath, NOTES);
  // One tag saved off the crowded ring, where its box leaves room for its label and the
  // arrowheads of the edges that end at it.
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  fs.writeFileSync(graphFile, JSON.stringify({ graphPositions: { "tag-tag7": { x: 800, y: -560 } } }));
  app = await launchApp({ dirs });
  const { session } = app;
  await session.waitFor(() => session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`), 60000, "the notes on the dashboard");
  await showGraph();
});

/**
 * Shows the graph view, drawn; after a failed test the harness reloads the page onto the
 * dashboard, and the next test starts from the graph again.
 */
async function showGraph() {
  const { session } = app;
  if (await session.execute(`return !!document.querySelector(".graph-large-layer[data-graph-drawn]")`)) return;
  await session.execute(`document.querySelector('[data-testid="nav-graph"]').click()`);
  await session.waitFor(() => session.execute(`return !!document.querySelector(".graph-large-layer[data-graph-drawn]")`), 120000, "the large graph's drawing");
}
after(async () => {
  await app?.close();
});

function pointer(actions) {
  return app.session.cmd("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
  });
}

/** Where a graph point shows on screen, through the viewport's transform. */
const SCREEN_POINT = `const [x, y] = arguments;
  const pane = document.querySelector(".react-flow__pane").getBoundingClientRect();
  const [, tx, ty, zoom] = document.querySelector(".react-flow__viewport").style.transform
    .match(/translate\\(([-\\d.]+)px, ?([-\\d.]+)px\\) scale\\(([-\\d.]+)\\)/).map(Number);
  return { x: Math.round(pane.left + tx + x * zoom), y: Math.round(pane.top + ty + y * zoom) };`;

/** The viewport's transform, and the boxes of the pane and of the drawing on screen. */
const viewState = () =>
  app.session.execute(`const box = (el) => { const b = el.getBoundingClientRect(); return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width, height: b.height }; };
    const [, tx, ty, zoom] = document.querySelector(".react-flow__viewport").style.transform
      .match(/translate\\(([-\\d.]+)px, ?([-\\d.]+)px\\) scale\\(([-\\d.]+)\\)/).map(Number);
    return { transform: { tx, ty, zoom }, pane: box(document.querySelector(".react-flow__pane")),
             drawing: box(document.querySelector(".graph-large-layer")) };`);

/** Whether the whole drawing lies in the pane and fills most of it one way, as a fit leaves it. */
function fitsDrawing({ pane, drawing }) {
  const inside = drawing.left >= pane.left - 1 && drawing.top >= pane.top - 1 && drawing.right <= pane.right + 1 && drawing.bottom <= pane.bottom + 1;
  return inside && (drawing.width >= 0.7 * pane.width || drawing.height >= 0.7 * pane.height);
}

const waitFitted = (what) =>
  app.session.waitFor(async () => {
    const state = await viewState();
    return fitsDrawing(state) && state;
  }, 20000, what);

/** Waits for the page to draw `count` more frames. */
const frames = (count) =>
  app.session.executeAsync(`const [count, done] = arguments; let left = count;
    const next = () => (--left <= 0 ? done(true) : requestAnimationFrame(next)); requestAnimationFrame(next);`, [count]);

const liftedBy = (css) => app.session.execute(`return [...document.querySelectorAll(arguments[0])].map((n) => n.getAttribute("data-id"))`, [css]);
/** The nodes lifted by the pointer: the component's nodes but the selected one. */
const lifted = () => liftedBy(".react-flow__node:not(.selected)");

/**
 * Moves the pointer along the left of the ring the nodes lie on (away from the minimap and the
 * side panel) until a note node is lifted under it; answers its id.
 */
async function liftNote() {
  for (let degrees = 150; degrees < 210; degrees += 3) {
    const angle = (degrees * Math.PI) / 180;
    // Just inside a node box whose top-left corner is on the ring.
    await hoverAt(await app.session.execute(SCREEN_POINT, [Math.cos(angle) * 350 + 12, Math.sin(angle) * 350 + 8]));
    const note = (await lifted()).find((id) => id.startsWith("note-"));
    if (note) return note;
  }
  throw new Error("no note node was lifted on the left of the ring");
}

test("a large graph is one drawing, with no edge or node elements of the component", async () => {
  const drawn = await app.session.execute(`const layer = document.querySelector(".graph-large-layer");
    return { edges: Number(layer.dataset.edges), nodes: Number(layer.dataset.nodes),
             componentEdges: document.querySelectorAll(".react-flow__edge").length,
             componentNodes: document.querySelectorAll(".react-flow__node").length };`);
  assert.ok(drawn.edges >= 2000, `edges drawn: ${drawn.edges}`);
  assert.ok(drawn.nodes > NOTES, `nodes drawn: ${drawn.nodes}`);
  assert.equal(drawn.componentEdges, 0);
  assert.ok(drawn.componentNodes <= 1, `component nodes: ${drawn.componentNodes}`);
});

test("workers stroke the drawing's edges, to the drawing the page makes alone", async () => {
  const { session } = app;
  // Who drew the edges, and the drawing's colour and cover: a dark drawing is white, a light one black.
  const layer = () => session.execute(`const c = document.querySelector(".graph-large-layer");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let red = 0, alpha = 0;
    for (let i = 0; i < d.length; i += 4) { red += d[i]; alpha += d[i + 3]; }
    return { by: c.dataset.edgesBy, red, alpha }`);
  const drawnBy = async (by, light) => {
    await session.execute(`document.documentElement.classList.toggle("light", ${light})`);
    let shown;
    await session.waitFor(async () => (shown = await layer()).by === by && (shown.red === 0) === light, 20000, `the ${light ? "light" : "dark"} drawing, edges by ${by}`);
    return shown;
  };
  assert.equal((await layer()).by, "workers");
  // Where the page has no workers, it strokes the edges itself.
  await session.execute(`window.__workers = window.Worker; window.Worker = undefined`);
  await drawnBy("page", true);
  const page = await drawnBy("page", false);
  await session.execute(`window.Worker = window.__workers`);
  await drawnBy("workers", true);
  const workers = await drawnBy("workers", false);
  // Laid over each other, the workers' pictures differ from one canvas only by each one's rounding.
  const ratio = workers.alpha / page.alpha;
  assert.ok(Math.abs(ratio - 1) < 0.01, `the workers' drawing covers ${ratio} of the page's`);
});

test("the first hover lifts a node and leaves the view fitted to the whole drawing", async () => {
  const before = await waitFitted("the drawing fitted when first shown");
  const id = await liftNote();
  await app.session.waitFor(
    () => app.session.execute(`const n = document.querySelector(arguments[0]); return !!n && getComputedStyle(n).visibility !== "hidden" && n.offsetWidth > 0`, [`.react-flow__node[data-id="${id}"]`]),
    10000,
    `${id} lifted and measured`,
  );
  await frames(5);
  const after = await viewState();
  assert.deepEqual(after.transform, before.transform);
  assert.ok(fitsDrawing(after), JSON.stringify(after));
});

test("the note under the pointer is lifted: a click reads it in the panel, a drag saves its place", async () => {
  await showGraph();
  const id = await liftNote();
  const { session } = app;
  await session.click(await session.find(`.react-flow__node[data-id="${id}"]`));
  const title = `Graph note ${id.slice("note-g-".length)}`;
  await session.waitFor(
    () => session.execute(`return document.querySelector(".graph-side-panel")?.textContent.includes(arguments[0])`, [title]),
    10000,
    `the side panel showing ${title}`,
  );

  const before = await session.execute(`const b = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`, [
    `.react-flow__node[data-id="${id}"] .graph-node-wrapper`,
  ]);
  // Marked again once the drawing is made anew.
  await session.execute(`delete document.querySelector(".graph-large-layer").dataset.graphDrawn`);
  const steps = Array.from({ length: 5 }, () => ({ type: "pointerMove", duration: 50, origin: "pointer", x: 24, y: 12 }));
  await pointer([
    { type: "pointerMove", duration: 0, origin: "viewport", x: Math.round(before.x), y: Math.round(before.y) },
    { type: "pointerDown", button: 0 },
    ...steps,
    { type: "pointerUp", button: 0 },
  ]);
  await session.releaseActions();
  const saved = () => {
    try {
      return JSON.parse(fs.readFileSync(graphFile, "utf8")).graphPositions?.[id];
    } catch {
      return undefined;
    }
  };
  await session.waitFor(() => saved() !== undefined, 10000, `graph.json to hold the place of ${id}`);
  // The drawing follows the new place: drawn again once the model was rebuilt with it.
  await session.waitFor(
    () => session.execute(`return !!document.querySelector(".graph-large-layer[data-graph-drawn]")`),
    30000,
    "the drawing made again",
  );
});

const zoomOf = async () => (await viewState()).transform.zoom;

/** Zooms in with the controls' button until the zoom is at its greatest, 2. */
async function zoomToMost() {
  const { session } = app;
  while ((await zoomOf()) < 2) {
    const zoom = await zoomOf();
    await session.click(await session.find(".react-flow__controls-zoomin"));
    await session.waitFor(async () => (await zoomOf()) > zoom, 10000, "the zoom to grow");
  }
}

test("Fit View fits the whole drawing while a node is selected, and it stays fitted", async () => {
  await showGraph();
  const { session } = app;
  const id = await liftNote();
  await session.click(await session.find(`.react-flow__node[data-id="${id}"] .graph-node-wrapper`));
  await session.waitFor(() => session.execute(`return !!document.querySelector(".react-flow__node.selected")`), 10000, "a selected node");
  await zoomToMost();
  assert.ok(!fitsDrawing(await viewState()));
  await session.click(await session.find(".react-flow__controls-fitview"));
  const fitted = await waitFitted("the drawing fitted by Fit View");
  await frames(5);
  assert.deepEqual((await viewState()).transform, fitted.transform);
  // A node lifted afterwards does not move the view either.
  const other = await liftNote();
  await session.waitFor(
    () => session.execute(`const n = document.querySelector(arguments[0]); return !!n && n.offsetWidth > 0`, [`.react-flow__node[data-id="${other}"]`]),
    10000,
    `${other} lifted`,
  );
  await frames(5);
  assert.deepEqual((await viewState()).transform, fitted.transform);
});

/** The centre of an element's box on screen. */
const centreOf = (css) =>
  app.session.execute(`const el = document.querySelector(arguments[0]); if (!el) return null;
    const b = el.getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`, [css]);

/** Moves the pointer (no button held) and waits until the page has taken the move in. */
async function hoverAt(at) {
  const seen = await app.session.execute(`window.__moves ??= 0;
    if (!window.__countsMoves) { window.__countsMoves = true; addEventListener("mousemove", () => window.__moves++, true); }
    return window.__moves;`);
  await pointer([{ type: "pointerMove", duration: 0, origin: "viewport", x: Math.round(at.x), y: Math.round(at.y) }]);
  await app.session.waitFor(async () => (await app.session.execute(`return window.__moves`)) > seen, 10000, "the page to take the move");
  await frames(2);
}

/**
 * Clicks the pane's top-left corner, outside the fitted ring of nodes and its edges: nothing is
 * selected after, so no selected node (drawn above the others) covers the node a test clicks.
 */
async function clearSelection() {
  const corner = await app.session.execute(`const b = document.querySelector(".react-flow__pane").getBoundingClientRect(); return { x: b.left + 12, y: b.top + 12 };`);
  await hoverAt(corner);
  await pointer([{ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
  await app.session.waitFor(() => app.session.execute(`return !document.querySelector(".react-flow__node.selected, .graph-plain-edges path.selected")`), 10000, "nothing selected");
}

const titleOf = (id) => `Graph note ${id.slice("note-g-".length)}`;
const connectionsOf = (id) => JSON.parse(queryDb(dirs.dbPath, `SELECT connections FROM notes WHERE id = '${id.slice("note-".length)}'`)[0].connections);

/** A lifted note other than `except`, and the centre of its link-ending (left) handle. */
async function noteHandle(except) {
  for (let degrees = 100; degrees < 260; degrees += 4) {
    const angle = (degrees * Math.PI) / 180;
    await hoverAt(await app.session.execute(SCREEN_POINT, [Math.cos(angle) * 350 + 12, Math.sin(angle) * 350 + 8]));
    const candidate = (await lifted()).find((id) => id.startsWith("note-") && id !== except);
    const handle = candidate && (await centreOf(`.react-flow__node[data-id="${candidate}"] .react-flow__handle.target`));
    if (handle) return { id: candidate, handle };
  }
  throw new Error("no other note lifted");
}

test("Connect mode: a drag from a lifted note's handle onto another note's handle connects the two notes", async () => {
  await showGraph();
  const { session } = app;
  await session.click(await session.findByText("Connect", "button"));
  await session.findByText("Connect mode");
  await waitFitted("the drawing fitted");
  await clearSelection();
  const from = await liftNote();
  // Selected, it stays lifted while the pointer goes elsewhere.
  await session.click(await session.find(`.react-flow__node[data-id="${from}"] .graph-node-wrapper`));
  await session.waitFor(() => session.execute(`return !!document.querySelector(arguments[0])`, [`.react-flow__node.selected[data-id="${from}"]`]), 10000, `${from} selected`);
  const to = await noteHandle(from);
  const start = await centreOf(`.react-flow__node[data-id="${from}"] .react-flow__handle.source`);
  const x = await xPointer(session);
  await x.move(start.x, start.y);
  await session.waitFor(() => session.execute(`return document.querySelector(arguments[0])?.matches(":hover")`, [`.react-flow__node[data-id="${from}"] .react-flow__handle.source`]), 10000, "the pointer on the source handle");
  await x.down();
  let end;
  try {
    for (let step = 1; step <= 6; step++) {
      const t = step / 6;
      await x.move(start.x + (to.handle.x - start.x) * t, start.y + (to.handle.y - start.y) * t);
      await frames(1);
    }
    // Once the page has taken the last move: the nodes with a handle near the held pointer are
    // lifted, and the nearest, the one it rests on, takes the link.
    await session.waitFor(async () => {
      const seen = await session.execute(`return window.__xSeen`);
      return seen && Math.abs(seen.x - Math.round(to.handle.x)) <= 1 && Math.abs(seen.y - Math.round(to.handle.y)) <= 1;
    }, 10000, "the page to take the pointer's last move");
    await session.waitFor(
      () => session.execute(`const n = document.querySelector(arguments[0]); return !!n && getComputedStyle(n).visibility !== "hidden" && n.offsetWidth > 0`, [`.react-flow__node[data-id="${to.id}"]`]),
      20000,
      `${to.id} lifted under the held pointer`,
    );
    // The component looks for the handle to end on as the pointer moves: once more, now that
    // the handle is there.
    await x.move(to.handle.x + 1, to.handle.y);
    await x.move(to.handle.x, to.handle.y);
    end = await session.waitFor(
      () => session.execute(`return document.querySelector(".react-flow__handle.target.connectingto")?.closest(".react-flow__node").getAttribute("data-id")`),
      20000,
      `a handle lifted under the held pointer, taking the link`,
    );
    assert.equal(end, to.id);
  } finally {
    await x.up();
  }
  assert.ok(end.startsWith("note-"), `the link ends on ${end}`);
  await session.waitFor(() => connectionsOf(from).includes(titleOf(end)), 20000, "the connection in the database");
  assert.ok(connectionsOf(end).includes(titleOf(from)));
  await session.findByText("Connect", "button");
});

/** The pixels of the drawing under a screen box, as a short fingerprint. */
const drawnUnder = (box) =>
  app.session.execute(`const [box] = arguments; const canvas = document.querySelector(".graph-large-layer");
    const b = canvas.getBoundingClientRect(); const sx = canvas.width / b.width, sy = canvas.height / b.height;
    const data = canvas.getContext("2d").getImageData(Math.round((box.left - b.left) * sx), Math.round((box.top - b.top) * sy),
      Math.max(1, Math.round(box.width * sx)), Math.max(1, Math.round(box.height * sy))).data;
    let sum = 0; for (let i = 0; i < data.length; i++) sum = (sum * 31 + data[i]) % 1000000007; return sum;`, [box]);

const layerData = () => app.session.execute(`return { ...document.querySelector(".graph-large-layer").dataset }`);

/**
 * Presses Delete and waits for a drawing made after it that shows `done`; answers its data. A
 * hand-over of the model meanwhile (the rebuild after a test's write, the 15 s reload) shows
 * everything again, as on a small graph, so Delete is pressed again after a drawing without it.
 */
async function deleteUntil(done, what) {
  const { session } = app;
  const press = async () => {
    await session.execute(`delete document.querySelector(".graph-large-layer").dataset.graphDrawn`);
    await session.keys([{ type: "keyDown", value: "\uE017" }, { type: "keyUp", value: "\uE017" }]);
  };
  await press();
  return session.waitFor(async () => {
    const data = await layerData();
    if (!data.graphDrawn) return false;
    if (done(data)) return data;
    await press();
    return false;
  }, 30000, what);
}

test("Delete hides the selected node's drawing and its edges, and a selected edge", async () => {
  await showGraph();
  const { session } = app;
  await waitFitted("the drawing fitted");
  await clearSelection();
  const id = await liftNote();
  const css = `.react-flow__node[data-id="${id}"] .graph-node-wrapper`;
  await session.click(await session.find(css));
  await session.waitFor(() => session.execute(`return !!document.querySelector(arguments[0])`, [`.react-flow__node.selected[data-id="${id}"]`]), 10000, `${id} selected`);
  const box = await session.execute(`const b = document.querySelector(arguments[0]).getBoundingClientRect(); return { left: b.left, top: b.top, width: b.width, height: b.height };`, [css]);
  const drawnBefore = await drawnUnder(box);
  const without = await deleteUntil((data) => data.hiddenNodes === "1", "the drawing made without the node");
  assert.ok(Number(without.hiddenEdges) >= 5, JSON.stringify(without));
  assert.notEqual(await drawnUnder(box), drawnBefore);
  await session.waitFor(async () => !(await liftedBy(".react-flow__node")).includes(id), 10000, `${id} off the component`);
  // Its place no longer lifts it.
  await hoverAt({ x: box.left + 6, y: box.top + box.height / 2 });
  assert.ok(!(await liftedBy(".react-flow__node")).includes(id));

  // An edge clicked on the drawing is selected; Delete hides it.
  let edge = null;
  for (let k = 0; k < 40 && !edge; k++) {
    const at = await session.execute(SCREEN_POINT, [-40 + (k % 8) * 10, -20 + Math.floor(k / 8) * 10]);
    await hoverAt(at);
    await pointer([{ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
    await frames(2);
    edge = await session.execute(`return document.querySelector(".graph-plain-edges path.selected")?.getAttribute("data-edge-id") ?? null`);
    if (edge) edge = { id: edge, at };
  }
  assert.ok(edge, "an edge selected by a click on the drawing");
  const hiddenEdges = Number((await layerData()).hiddenEdges);
  // One more hidden edge; or, where a hand-over showed everything again, that edge alone.
  await deleteUntil((data) => Number(data.hiddenEdges) === (data.hiddenNodes === "1" ? hiddenEdges + 1 : 1), "the edge hidden");
  await session.waitFor(() => session.execute(`return !document.querySelector(".graph-plain-edges path.selected")`), 10000, "the selected edge's line gone");
  // The same click now takes another edge, or none.
  await pointer([{ type: "pointerMove", duration: 0, origin: "viewport", x: Math.round(edge.at.x), y: Math.round(edge.at.y) }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]);
  await frames(2);
  const again = await session.execute(`return document.querySelector(".graph-plain-edges path.selected")?.getAttribute("data-edge-id") ?? null`);
  assert.notEqual(again, edge.id);
});

test("zoomed in, edges show arrowheads and the animated ones a moving dash", async () => {
  await showGraph();
  const { session } = app;
  await zoomToMost();
  await session.waitFor(async () => Number((await layerData()).arrows) > 0, 20000, "arrowheads drawn");
  const dashes = ".graph-large-dashes";
  await session.waitFor(() => session.execute(`return Number(document.querySelector(arguments[0])?.dataset.dashFrames ?? 0) > 1`, [dashes]), 20000, "the dash layer drawing");
  assert.ok(Number(await session.execute(`return document.querySelector(arguments[0]).dataset.dashEdges`, [dashes])) > 0);
  // Two frames of the dash layer differ: the dash moves.
  const picture = () => session.execute(`const c = document.querySelector(arguments[0]);
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data; let sum = 0;
    for (let i = 3; i < d.length; i += 4) sum = (sum * 31 + d[i] * (i + 1)) % 1000000007; return { frame: c.dataset.dashFrames, sum };`, [dashes]);
  const first = await picture();
  await session.waitFor(async () => {
    const next = await picture();
    return next.frame !== first.frame && next.sum !== first.sum;
  }, 20000, "the dash drawn moved on");
  // Fitted again, the dash layer goes and the drawing holds the animated edges.
  await session.click(await session.find(".react-flow__controls-fitview"));
  await waitFitted("the drawing fitted");
  await session.waitFor(() => session.execute(`return !document.querySelector(arguments[0])`, [dashes]), 20000, "the dash layer gone");
});
