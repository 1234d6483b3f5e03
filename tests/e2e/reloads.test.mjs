// The 15 s notes reload on the real program: a reload whose rows are unchanged still draws every
// view again (the graph from a new model, the dashboard at the current time), and one row that
// another program left unreadable hides no other note.
import { test, before } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome, waitForApp } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { consoleLines, recordConsole, waitShown, waitText } from "./lib/ui.mjs";

const WEEK_MS = 7 * 24 * 3600 * 1000;
const DELETE = "\uE017";
const dirs = makeHome("qv-reloads-");
let app;

before(async () => {
  app = await launchApp({ dirs });
  await waitText(app.session, "Welcome to Quorvane!", undefined, '[data-testid="recent-note"] button');
});

const insert = (id, title, createdAt, tags = "[]") =>
  "INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at) " +
  `VALUES ('${id}', '${title}', 'Body', '${tags}', '[]', '[]', '', 'text', '', '${createdAt}', '${createdAt}')`;

async function go(view) {
  const { session } = app;
  await session.click(await session.find(`[data-testid="nav-${view}"]`));
  await waitShown(session, `[data-testid="view-${view}"]`);
}

const nodeShown = (id) =>
  app.session.execute(`return !!document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]')`, [id]);

test("a graph node hidden with the Delete key is back with the next reload, and nothing is written", async () => {
  const { session } = app;
  await go("graph");
  await session.waitFor(() => nodeShown("tag-welcome"), 10000, "the welcome note's tag in the graph");
  await session.click(await session.find('.react-flow__node[data-id="tag-welcome"]'));
  await session.waitFor(
    () => session.execute(`return document.querySelector('.react-flow__node[data-id="tag-welcome"]').classList.contains("selected")`),
    5000,
    "the tag node selected",
  );
  const stored = queryDb(dirs.dbPath, "SELECT * FROM notes");
  await session.keys([{ type: "keyDown", value: DELETE }, { type: "keyUp", value: DELETE }]);
  await session.waitFor(async () => !(await nodeShown("tag-welcome")), 5000, "the tag node hidden");
  await session.waitFor(() => nodeShown("tag-welcome"), 20000, "the tag node back with the 15 s reload");
  assert.deepEqual(queryDb(dirs.dbPath, "SELECT * FROM notes"), stored);
});

test("the dashboard's week count moves past its boundary while the dashboard stays on show", async () => {
  const { session } = app;
  // Inside the past seven days for 40 s more: the page's own load counts it, a later one no longer.
  const leavesAt = Date.now() + 40_000;
  execDb(dirs.dbPath, insert("old-one", "Almost a week old", new Date(leavesAt - WEEK_MS).toISOString()));
  await session.refresh();
  await waitForApp(session);
  const week = () => session.execute(`return document.querySelector('[data-testid="tile-This Week"]')?.textContent ?? ""`);
  await session.waitFor(async () => (await week()) === "2This Week", 10000, "both notes counted this week");
  assert.ok(Date.now() < leavesAt, "the page counted before the boundary");
  await session.waitFor(async () => (await week()) === "1This Week", leavesAt - Date.now() + 20000, "the week count past its boundary");
  assert.equal(await session.execute(`return !!document.querySelector('[data-testid="view-dashboard"]')`), true);
});

test("one unreadable row among many: every other note shows, one line names it, no byte changes", async () => {
  const { session } = app;
  await recordConsole(session);
  const now = Date.now();
  const rows = [];
  for (let i = 0; i < 40; i++) rows.push(insert(`many-${i}`, `Many ${i}`, new Date(now - i * 1000).toISOString(), '["many"]'));
  rows.push(insert("unreadable", "Unreadable lists", new Date(now - 500).toISOString(), "not json, written elsewhere"));
  execDb(dirs.dbPath, rows.join(";"));
  await go("notes");
  // Two notes were there before; the 15 s reload reads the 41 new ones.
  await waitText(session, "43 total thoughts", 20000, '[data-testid="notes-count"]');
  await waitText(session, "Unreadable lists", 5000, '[data-testid="note-card"] h3');
  const named = (await consoleLines(session)).filter((l) => l.startsWith("error: Failed to"));
  assert.deepEqual(named, ["error: Failed to read note unreadable: tags not a JSON list, read as empty"]);
  assert.deepEqual(queryDb(dirs.dbPath, "SELECT tags FROM notes WHERE id = 'unreadable'"), [{ tags: "not json, written elsewhere" }]);
});
