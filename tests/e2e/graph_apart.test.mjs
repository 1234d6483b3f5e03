// A large knowledge graph with a note and a tag saved far off the crowded ring, used with real X
// input: the first fit shows them on every opening, zoomed in they are labelled with their
// edge's arrowhead, a press on any part of a handle starts a link, and selecting a node or an
// edge never moves the graph under the pointer, at every window width from 900 px.
import { test, before, beforeEach, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, repoRoot } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { fillGraphNotes } from "./lib/graph_notes.mjs";
import { xdotool, xPointer } from "./lib/xpointer.mjs";

const NOTES = 5000;
const APART = "note-g-00042";
// One of the note's three tags, which a few hundred notes of the crowd share.
const TAG = "tag-tag42";
// Up and to the right of the ring: the minimap covers the pane's bottom right.
const PLACES = { [APART]: { x: 900, y: -700 }, [TAG]: { x: 1200, y: -640 } };
const dirs = makeHome("qv-e2e-graph-apart-");
let app;
let x;

before(async () => {
  app = await launchApp({ dirs });
  await app.session.waitFor(() => fs.existsSync(dirs.dbPath) && queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 10000, "the welcome note");
  await app.close();
  execDb(dirs.dbPath, "DELETE FROM notes");
  fillGraphNotes(dirs.dbPath, NOTES);
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  fs.writeFileSync(path.join(dirs.dataDir, "graph.json"), JSON.stringify({ graphPositions: PLACES }));
  app = await launchApp({ dirs });
  const { session } = app;
  await session.waitFor(() => session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`), 60000, "the notes on the dashboard");
});

/** Real pointer input, found afresh for each test: after a failed one the harness reloads the page. */
beforeEach(async () => {
  x = await xPointer(app.session);
});
after(async () => {
  await app?.close();
});

/** A real click at a point of the page. */
async function clickAt(at) {
  await x.move(at.x, at.y);
  await x.down();
  await x.up();
}

const centreOf = (css) =>
  app.session.execute(`const el = document.querySelector(arguments[0]); if (!el) return null;
    const b = el.getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2, left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width, height: b.height };`, [css]);

/** Where a graph point shows in the page, through the viewport's transform. */
const screenPoint = (gx, gy) =>
  app.session.execute(`const [x, y] = arguments;
    const pane = document.querySelector(".react-flow__pane").getBoundingClientRect();
    const [, tx, ty, zoom] = document.querySelector(".react-flow__viewport").style.transform
      .match(/translate\\(([-\\d.]+)px, ?([-\\d.]+)px\\) scale\\(([-\\d.]+)\\)/).map(Number);
    return { x: pane.left + tx + x * zoom, y: pane.top + ty + y * zoom, zoom,
             pane: { left: pane.left, top: pane.top, right: pane.right, bottom: pane.bottom } };`, [gx, gy]);

const drawn = () => app.session.execute(`return !!document.querySelector(".graph-large-layer[data-graph-drawn]")`);
const layerData = () => app.session.execute(`return { ...document.querySelector(".graph-large-layer").dataset }`);

/** Opens the graph view with a real click on the sidebar and waits for its drawing. */
async function openGraph() {
  const { session } = app;
  if (await session.execute(`return !!document.querySelector(".react-flow")`)) {
    await clickAt(await centreOf('[data-testid="nav-dashboard"]'));
    await session.waitFor(() => session.execute(`return !document.querySelector(".react-flow")`), 20000, "the graph view closed");
  }
  await clickAt(await centreOf('[data-testid="nav-graph"]'));
  await session.waitFor(drawn, 120000, "the large graph's drawing");
}

/** Saves what the screen shows, for people to look at (the driver's screenshot may not answer while a large graph draws). */
function screenshot(name) {
  const dir = path.join(process.env.QUORVANE_BUILD_DIR ?? path.join(repoRoot, "build"), "e2e-shots");
  fs.mkdirSync(dir, { recursive: true });
  execFileSync("import", ["-window", "root", "-display", process.env.DISPLAY, path.join(dir, `${name}.png`)]);
}

/** Moves the pointer (no button held) and waits until the page has taken the move and drawn twice. */
async function hoverAt(at) {
  await app.session.execute(`window.__xSeen = null`);
  await x.move(at.x, at.y);
  await app.session.waitFor(async () => {
    const seen = await app.session.execute(`return window.__xSeen`);
    return seen && Math.abs(seen.x - Math.round(at.x)) <= 1 && Math.abs(seen.y - Math.round(at.y)) <= 1;
  }, 10000, "the page to take the move");
  await app.session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)))`);
}

/** The box of a node on screen, lifted by hovering its place. */
async function liftedBox(id) {
  const place = PLACES[id];
  await hoverAt(await screenPoint(place.x + 6, place.y + 6));
  const css = `.react-flow__node[data-id="${id}"] .graph-node-wrapper`;
  await app.session.waitFor(async () => (await centreOf(css))?.width > 0, 10000, `${id} lifted`);
  return centreOf(css);
}

test("the first fit shows the places saved far off the ring, on every opening", async () => {
  for (let opening = 0; opening < 3; opening++) {
    await openGraph();
    for (const [id, place] of Object.entries(PLACES)) {
      const at = await screenPoint(place.x, place.y);
      const { pane } = at;
      assert.ok(at.x > pane.left && at.x < pane.right && at.y > pane.top && at.y < pane.bottom, `opening ${opening + 1}: ${id} at ${JSON.stringify(at)}`);
    }
  }
});

test("zoomed in on the note placed apart, it and its tag are labelled and their edge has its arrowhead", async () => {
  const { session } = app;
  if (!(await drawn())) await openGraph();
  screenshot("graph-apart-fitted");
  // The wheel zooms about the pointer: on the note, it stays under it.
  const box = await liftedBox(APART);
  await hoverAt({ x: box.right + 40, y: box.y });
  while ((await screenPoint(0, 0)).zoom < 1.6) {
    const zoom = (await screenPoint(0, 0)).zoom;
    await xdotool("click", "4");
    await session.waitFor(async () => (await screenPoint(0, 0)).zoom > zoom, 10000, "the zoom to grow");
  }
  await session.execute(`delete document.querySelector(".graph-large-layer").dataset.graphDrawn`);
  await hoverAt({ x: 20 + (await centreOf(".react-flow__pane")).left, y: 20 + (await centreOf(".react-flow__pane")).top });
  await session.waitFor(drawn, 60000, "the drawing for the zoom");
  const data = await layerData();
  assert.ok(Number(data.labels) >= 2, JSON.stringify(data));
  assert.ok(Number(data.arrows) >= 1, JSON.stringify(data));
  // The note's label is in the drawing: the text's pixels are opaque, the box's fill is not.
  // (boxes in graph units: the note's about 150 by 39, the tag's about 70 by 29)
  const opaqueIn = async (id, width, height) => {
    const place = PLACES[id];
    const from = await screenPoint(place.x + 2, place.y + 2);
    return session.execute(`const [from, width, height] = arguments; const canvas = document.querySelector(".graph-large-layer");
      const b = canvas.getBoundingClientRect(); const s = canvas.width / b.width;
      const d = canvas.getContext("2d").getImageData(Math.round((from.x - b.left) * s), Math.round((from.y - b.top) * s),
        Math.round(width * from.zoom * s), Math.round(height * from.zoom * s)).data;
      let n = 0; for (let i = 3; i < d.length; i += 4) if (d[i] > 200) n++; return n;`, [from, width, height]);
  };
  assert.ok((await opaqueIn(APART, 130, 34)) > 30, "the note's label drawn");
  assert.ok((await opaqueIn(TAG, 56, 24)) > 20, "the tag's label drawn");
  screenshot("graph-apart-zoomed-dark");
  await session.execute(`document.documentElement.classList.add("light")`);
  await session.execute(`delete document.querySelector(".graph-large-layer").dataset.graphDrawn`);
  await session.waitFor(drawn, 60000, "the light drawing");
  screenshot("graph-apart-zoomed-light");
  await session.execute(`document.documentElement.classList.remove("light")`);
  await session.click(await session.find(".react-flow__controls-fitview"));
});

test("Connect: a press on the outer half of a lifted node's handle starts the link", async () => {
  const { session } = app;
  if (!(await drawn())) await openGraph();
  // Both in view, whatever the test before left.
  await session.click(await session.find(".react-flow__controls-fitview"));
  await session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)))`);
  const before = JSON.parse(queryDb(dirs.dbPath, `SELECT connections FROM notes WHERE id = 'g-00042'`)[0].connections);
  assert.ok(!before.includes("tag42"));
  await session.click(await session.findByText("Connect", "button"));
  await session.findByText("Connect mode");
  const tag = await liftedBox(TAG);
  const note = await liftedBox(APART);
  const zoom = (await screenPoint(0, 0)).zoom;
  // Away from both, then onto the note's right handle, three units out of its box: its outer half.
  await hoverAt({ x: note.right + 60, y: note.bottom + 60 });
  const press = { x: note.right + 3 * zoom, y: note.y + 1 };
  await hoverAt(press);
  await session.waitFor(
    () => session.execute(`const [x, y] = arguments; return !!document.elementFromPoint(x, y)?.closest(".react-flow__handle.source")`, [press.x, press.y]),
    10000,
    "the note's handle under the pointer",
  );
  await x.down();
  let end;
  try {
    const to = { x: tag.left - 2 * zoom, y: tag.y };
    for (let step = 1; step <= 6; step++) await x.move(press.x + ((to.x - press.x) * step) / 6, press.y + ((to.y - press.y) * step) / 6);
    await x.move(to.x + 1, to.y);
    await x.move(to.x, to.y);
    end = await session.waitFor(
      () => session.execute(`return document.querySelector(".react-flow__handle.target.connectingto")?.closest(".react-flow__node").getAttribute("data-id")`),
      20000,
      "the tag's handle taking the link",
    );
  } finally {
    await x.up();
  }
  assert.equal(end, TAG);
  await session.waitFor(() => JSON.parse(queryDb(dirs.dbPath, `SELECT connections FROM notes WHERE id = 'g-00042'`)[0].connections).includes("tag42"), 20000, "the connection written");
  await session.findByText("Connect", "button");
});

test("selecting a node, then an edge, moves nothing under the pointer at every width from 900 px", async () => {
  const { session } = app;
  if (!(await drawn())) await openGraph();
  const top = () => session.execute(`return document.querySelector(".react-flow__pane").getBoundingClientRect().top`);
  for (const width of [900, 1100, 1200, 1280]) {
    await session.setWindowRect({ width, height: 800 });
    await session.waitFor(() => session.execute(`return innerWidth`).then((w) => w <= width), 10000, `the window ${width} wide`);
    await session.click(await session.find(".react-flow__controls-fitview"));
    await session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)))`);
    // Aimed once, as a user aims: the tag (a click on it leaves the side panel shut, which
    // would take the right of the row), and the middle of the note's edge to it.
    const note = await liftedBox(APART);
    const tag = await liftedBox(TAG);
    const edge = { x: (note.right + tag.left) / 2, y: (note.y + tag.y) / 2 };
    await hoverAt({ x: note.right + 40, y: note.bottom + 80 });
    const paneTop = await top();
    await clickAt(tag);
    await session.waitFor(() => session.execute(`return !!document.querySelector('.react-flow__node.selected[data-id="${TAG}"]')`), 10000, "the tag selected");
    await session.findByText("Knowledge Graph");
    assert.ok(await session.execute(`return !!document.querySelector('[data-action="delete-node"]')`));
    assert.equal(await top(), paneTop, `at ${width} px, the pane after a node click`);
    if (width === 1200) screenshot("graph-apart-header-node-selected");
    await clickAt(edge);
    await session.waitFor(() => session.execute(`return !!document.querySelector(".graph-plain-edges path.selected")`), 10000, `at ${width} px, the edge selected by a click just after the node's`);
    assert.equal(await top(), paneTop, `at ${width} px, the pane after an edge click`);
    // A second click on it keeps it selected.
    await clickAt(edge);
    await session.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)))`);
    assert.ok(await session.execute(`return !!document.querySelector(".graph-plain-edges path.selected")`), `at ${width} px, the edge still selected`);
    await session.findByText("Remove", "button");
    if (width === 1200) screenshot("graph-apart-header-edge-selected");
    // Connect mode changes the subtitle and the button, not the header's height.
    await session.click(await session.findByText("Connect", "button"));
    await session.findByText("Connect mode");
    assert.equal(await top(), paneTop, `at ${width} px, the pane in Connect mode`);
    await session.click(await session.findByText("Done", "button"));
    await clickAt({ x: (await centreOf(".react-flow__pane")).left + 12, y: paneTop + 12 });
    await session.waitFor(() => session.execute(`return !document.querySelector(".react-flow__node.selected, .graph-plain-edges path.selected")`), 10000, "nothing selected");
    assert.equal(await top(), paneTop, `at ${width} px, the pane with nothing selected`);
  }
});
