// The knowledge graph in the real window: notes, tags and connections as nodes, node places kept
// in "graph.json" across a restart, connect mode and "Remove" written to the database, the delete
// button, pictures, and both appearances.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { elementArg } from "./lib/webdriver.mjs";

// A valid 1×1 PNG, so the picture variant has something to show.
const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

const dirs = makeHome("qv-e2e-graph-");
const graphFile = path.join(dirs.dataDir, "graph.json");
const picture = path.join(dirs.home, "picture.png");
let app;

const sql = (text) => `'${String(text).replaceAll("'", "''")}'`;
function insertNote(id, title, { tags = [], entities = [], connections = [], image = "", created }) {
  execDb(
    dirs.dbPath,
    `INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at)
     VALUES (${sql(id)}, ${sql(title)}, ${sql(`${title} body`)}, ${sql(JSON.stringify(tags))}, ${sql(JSON.stringify(entities))},
             ${sql(JSON.stringify(connections))}, '', 'text', ${sql(image)}, ${sql(created)}, ${sql(created)})`,
  );
}
const note = (id) => queryDb(dirs.dbPath, `SELECT * FROM notes WHERE id = ${sql(id)}`)[0];

before(async () => {
  // A first run creates the database; the notes and a tidy layout are put in place before the second.
  app = await launchApp({ dirs });
  await app.session.waitFor(() => fs.existsSync(dirs.dbPath) && queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 10000, "the welcome note");
  await app.close();
  execDb(dirs.dbPath, "DELETE FROM notes");
  fs.writeFileSync(picture, Buffer.from(PNG, "base64"));
  insertNote("a", "Alpha", { tags: ["ai", "ml"], entities: ["Paris"], connections: ["Idea"], image: picture, created: "2026-01-03T10:00:00.000Z" });
  insertNote("b", "Beta", { tags: ["ai"], created: "2026-01-02T10:00:00.000Z" });
  insertNote("c", "Gamma", { image: "/no/such/picture.png", created: "2026-01-01T10:00:00.000Z" });
  const layout = {
    "note-a": { x: 0, y: 0 },
    "note-b": { x: 0, y: 220 },
    "note-c": { x: 0, y: 440 },
    "tag-ai": { x: 420, y: 0 },
    "tag-ml": { x: 420, y: 140 },
    "entity-Paris": { x: 420, y: 280 },
    "conn-Idea": { x: 420, y: 420 },
  };
  fs.writeFileSync(graphFile, JSON.stringify({ graphPositions: layout }, null, 2));
  await openGraph();
});
after(async () => {
  await app?.close();
});

/** Starts the program on the prepared home and shows the graph view; it becomes `app`. */
async function openGraph() {
  app = await launchApp({ dirs });
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-graph"]'));
  await session.waitFor(() => nodeState("note-a").then((s) => s && s.visible), 10000, "the graph to be drawn");
}

const find = (css) => app.session.find(css);
const findByText = (text, tag) => app.session.findByText(text, tag);
const click = async (css) => app.session.click(await find(css));

const nodeSelector = (id) => `.react-flow__node[data-id="${id}"]`;
const edgeSelector = (id) => `.react-flow__edge[data-id="${id}"]`;

/** The node's place in the graph, whether it is drawn, its box colours and whether it shows a picture. */
function nodeState(id) {
  return app.session.execute(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     const m = /translate\\(([-\\d.e]+)px, *([-\\d.e]+)px\\)/.exec(el.style.transform);
     const box = el.querySelector(".graph-node-wrapper");
     const img = el.querySelector("img");
     return { x: m ? Number(m[1]) : null, y: m ? Number(m[2]) : null,
              visible: getComputedStyle(el).visibility !== "hidden",
              text: el.textContent, background: box && getComputedStyle(box).backgroundColor,
              color: box && getComputedStyle(box).color, img: img && img.getAttribute("src"),
              selected: el.classList.contains("selected") };`,
    [nodeSelector(id)],
  );
}

const ids = (selector) =>
  app.session.execute(`return [...document.querySelectorAll(arguments[0])].map((e) => e.getAttribute("data-id")).sort()`, [selector]);

function pointer(actions) {
  return app.session.cmd("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
  });
}

/** Presses on one element, moves in steps onto another element or by an offset, and lets go. */
async function drag(fromCss, to) {
  const from = elementArg(await find(fromCss));
  const target = typeof to === "string" ? { origin: elementArg(await find(to)), x: 0, y: 0 } : null;
  const steps = [];
  for (let i = 1; i <= 5; i++) {
    steps.push(
      target && i === 5
        ? { type: "pointerMove", duration: 50, ...target }
        : { type: "pointerMove", duration: 50, origin: "pointer", x: target ? 8 : Math.round(to.dx / 5), y: target ? 8 : Math.round(to.dy / 5) },
    );
  }
  await pointer([
    { type: "pointerMove", duration: 0, origin: from, x: 0, y: 0 },
    { type: "pointerDown", button: 0 },
    ...steps,
    { type: "pointerUp", button: 0 },
  ]);
  await app.session.releaseActions();
}

const near = (a, b) => Math.abs(a.x - b.x) < 1e-3 && Math.abs(a.y - b.y) < 1e-3;
const buttonText = (text) => findByText(text, "button");
const readGraphFile = () => JSON.parse(fs.readFileSync(graphFile, "utf8")).graphPositions;

test("the graph shows notes, tags, entities and connections at their saved places", async () => {
  assert.deepEqual(await ids(".react-flow__node"), ["conn-Idea", "entity-Paris", "note-a", "note-b", "note-c", "tag-ai", "tag-ml"]);
  await app.session.waitFor(async () => (await ids(".react-flow__edge")).length === 5, 5000, "the edges");
  assert.deepEqual(await ids(".react-flow__edge"), [
    "e-note-a-conn-Idea",
    "e-note-a-entity-Paris",
    "e-note-a-tag-ai",
    "e-note-a-tag-ml",
    "e-note-b-tag-ai",
  ]);
  const counters = await app.session.execute(`return [...document.querySelectorAll("[data-counter]")].map((b) => b.textContent.trim())`);
  assert.deepEqual(counters, ["3", "2", "1"]);
  // The saved places are read from their file after the first drawing: wait for them to be in.
  const b = await app.session.waitFor(async () => {
    const state = await nodeState("note-b");
    if (state.x === 0 && state.y === 220) return state;
    throw new Error(`note-b at ${state.x}, ${state.y}`);
  }, undefined, "note-b at its saved place 0, 220");
  assert.equal(b.text, "■Beta");
  assert.equal((await nodeState("tag-ai")).text, "○ai");
});

test("a note's picture shows, and a missing picture falls back to the glyph", async () => {
  await app.session.waitFor(async () => (await nodeState("note-a")).img, 5000, "the picture");
  const a = await nodeState("note-a");
  assert.match(a.img, /^data:image\/png;base64,/);
  const c = await nodeState("note-c");
  assert.equal(c.img, null);
  assert.equal(c.text, "■Gamma");
});

test("dark and light appearances colour nodes, edges and minimap", async () => {
  const colours = () =>
    app.session.execute(`const root = getComputedStyle(document.documentElement);
      const mini = document.querySelector(".react-flow__minimap-node");
      return { edge: root.getPropertyValue("--graph-edge").trim(), mini: mini && getComputedStyle(mini).fill,
               style: !!document.getElementById("graph-theme-styles") }`);
  assert.equal((await nodeState("note-b")).background, "rgba(255, 255, 255, 0.08)");
  assert.deepEqual(await colours(), { edge: "rgba(255,255,255,0.3)", mini: "rgb(255, 255, 255)", style: true });
  await saveScreenshot(app.session, "graph-dark");
  await app.session.execute(`document.documentElement.classList.add("light")`);
  await app.session.waitFor(async () => (await nodeState("note-b")).background === "rgba(0, 0, 0, 0.04)", 3000, "light nodes");
  assert.equal((await nodeState("note-b")).color, "rgb(0, 0, 0)");
  assert.deepEqual(await colours(), { edge: "rgba(0,0,0,0.25)", mini: "rgb(0, 0, 0)", style: true });
  await saveScreenshot(app.session, "graph-light");
  await app.session.execute(`document.documentElement.classList.remove("light")`);
});

test("a dragged node is saved to graph.json at once", async () => {
  const before = await nodeState("note-c");
  await drag(`${nodeSelector("note-c")} .graph-node-wrapper`, { dx: 120, dy: 40 });
  await app.session.waitFor(() => readGraphFile()["note-c"].x !== 0, 5000, "graph.json to hold the drag");
  const saved = readGraphFile();
  const after = await nodeState("note-c");
  assert.ok(saved["note-c"].x > before.x && saved["note-c"].y > before.y, JSON.stringify(saved["note-c"]));
  // The style text keeps six decimals.
  assert.ok(near(after, saved["note-c"]), `${JSON.stringify(after)} against ${JSON.stringify(saved["note-c"])}`);
  // Everything else of the saved map is kept.
  assert.deepEqual(saved["tag-ml"], { x: 420, y: 140 });
});

test("connect mode links two notes in both notes' connections, and Done ends it", async () => {
  await app.session.click(await buttonText("Connect"));
  await findByText("Connect mode");
  await app.session.click(await buttonText("Done"));
  await buttonText("Connect");

  await app.session.click(await buttonText("Connect"));
  await drag(`${nodeSelector("note-a")} .react-flow__handle.source`, `${nodeSelector("note-b")} .react-flow__handle.target`);
  await app.session.waitFor(() => JSON.parse(note("b").connections).includes("Alpha"), 5000, "the connection in the database");
  assert.deepEqual(JSON.parse(note("a").connections), ["Idea", "Beta"]);
  assert.deepEqual(JSON.parse(note("b").connections), ["Alpha"]);
  await buttonText("Connect");
  // After the rebuild: a note-to-note edge each way and a connection node on each side.
  const expected = ["e-note-a-conn-Beta", "e-note-a-note-b", "e-note-b-conn-Alpha", "e-note-b-note-a"];
  const selector = expected.map(edgeSelector).join(", ");
  await app.session.waitFor(async () => (await ids(selector)).length === 4, 5000, "the new edges");
  assert.deepEqual(await ids(selector), expected);
});

test("connect mode links a note to itself: its own title in its connections, a connection node, no self edge", async () => {
  await app.session.click(await buttonText("Connect"));
  await drag(`${nodeSelector("note-b")} .react-flow__handle.source`, `${nodeSelector("note-b")} .react-flow__handle.target`);
  await app.session.waitFor(() => JSON.parse(note("b").connections).includes("Beta"), 5000, "the self-link in the database");
  assert.deepEqual(JSON.parse(note("b").connections), ["Alpha", "Beta"]);
  await buttonText("Connect");
  await app.session.waitFor(async () => (await ids(nodeSelector("conn-Beta"))).length === 1, 5000, "the connection node");
  await app.session.waitFor(async () => (await ids(edgeSelector("e-note-b-conn-Beta"))).length === 1, 5000, "its edge");
  assert.deepEqual(await ids(edgeSelector("e-note-b-note-b")), []);
});

test("Remove on a connection edge drops that connection from its note", async () => {
  await click(`${edgeSelector("e-note-a-conn-Idea")} .react-flow__edge-interaction`);
  await app.session.click(await buttonText("Remove"));
  await app.session.waitFor(() => !JSON.parse(note("a").connections).includes("Idea"), 5000, "the removal in the database");
  assert.deepEqual(JSON.parse(note("a").connections), ["Beta"]);
  await app.session.waitFor(async () => (await ids(nodeSelector("conn-Idea"))).length === 0, 5000, "the connection node to go");
});

test("the delete button deletes the selected note without a question", async () => {
  await click(`${nodeSelector("note-c")} .graph-node-wrapper`);
  await findByText("Gamma body");
  await click('[data-action="delete-node"]');
  await app.session.waitFor(() => !note("c"), 5000, "the note to be deleted");
  await app.session.waitFor(async () => (await ids(nodeSelector("note-c"))).length === 0, 5000, "the node to go");
  await saveScreenshot(app.session, "graph-after-edits");
});

test("a dragged node keeps its place after a restart", async () => {
  await drag(`${nodeSelector("note-b")} .graph-node-wrapper`, { dx: -60, dy: 50 });
  await app.session.waitFor(() => readGraphFile()["note-b"].y !== 220, 5000, "graph.json to hold the drag");
  const saved = readGraphFile()["note-b"];
  await app.close();
  await openGraph();
  await app.session.waitFor(async () => {
    const b = await nodeState("note-b");
    if (near(b, saved)) return true;
    throw new Error(`note-b at ${b.x},${b.y}`);
  }, 5000, `note-b at ${JSON.stringify(saved)}`);
});
