// A large knowledge graph in the real window: drawn in one layer, the node under the pointer
// lifted onto the graph component, where it clicks into the side panel and drags to a place
// saved in "graph.json", like a node of a small graph.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { fillGraphNotes } from "./lib/graph_notes.mjs";

const NOTES = 400;
const dirs = makeHome("qv-e2e-graph-large-");
const graphFile = path.join(dirs.dataDir, "graph.json");
let app;

before(async () => {
  app = await launchApp({ dirs });
  await app.session.waitFor(() => fs.existsSync(dirs.dbPath) && queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 10000, "the welcome note");
  await app.close();
  execDb(dirs.dbPath, "DELETE FROM notes");
  fillGraphNotes(dirs.dbPath, NOTES);
  app = await launchApp({ dirs });
  const { session } = app;
  await session.waitFor(() => session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`), 60000, "the notes on the dashboard");
  await session.execute(`document.querySelector('[data-testid="nav-graph"]').click()`);
  await session.waitFor(() => session.execute(`return !!document.querySelector(".graph-large-layer[data-graph-drawn]")`), 120000, "the large graph's drawing");
});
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

const lifted = () => app.session.execute(`return [...document.querySelectorAll(".react-flow__node")].map((n) => n.getAttribute("data-id"))`);

/**
 * Moves the pointer along the left of the ring the nodes lie on (away from the minimap and the
 * side panel) until a note node is lifted; answers its id.
 */
async function liftNote() {
  for (let degrees = 150; degrees < 210; degrees += 3) {
    const angle = (degrees * Math.PI) / 180;
    // Just inside a node box whose top-left corner is on the ring.
    const at = await app.session.execute(SCREEN_POINT, [Math.cos(angle) * 350 + 12, Math.sin(angle) * 350 + 8]);
    await pointer([{ type: "pointerMove", duration: 0, origin: "viewport", x: at.x, y: at.y }]);
    let ids = [];
    try {
      await app.session.waitFor(async () => (ids = await lifted()).length > 0, 5000, "a node lifted under the pointer");
    } catch {
      continue; // nothing drawn under this point
    }
    const note = ids.find((id) => id.startsWith("note-"));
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

test("the note under the pointer is lifted: a click reads it in the panel, a drag saves its place", async () => {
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
