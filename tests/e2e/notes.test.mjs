// The Notes view and the search page in the real window: the shared query filters both, the
// drop-down finds a note, and a card's delete removes the row without opening the note.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { queryDb } from "./lib/db.mjs";
import { replaceText } from "./lib/ui.mjs";

let app;
const dirs = makeHome();
const DB = "sqlite:quorvane.db";
const INSERT =
  "INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at) " +
  "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";

const stored = [
  ["q1", "Quantum reading list", "Papers on entanglement", '["physics"]', "[]", "[]", "Physics to read"],
  ["g1", "Garden plan", "Tomatoes and basil", '["home"]', '["Berlin"]', "[]", ""],
  ["t1", "Trip ideas", "Lisbon in spring", '["travel"]', "[]", "[]", ""],
];

before(async () => {
  app = await launchApp({ dirs });
  const { session } = app;
  await session.waitFor(() => queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 10000, "the welcome note");
  await session.invoke("plugin:sql|load", { db: DB });
  for (const [i, [id, title, content, tags, entities, connections, summary]] of stored.entries()) {
    const at = new Date(Date.now() + (i + 1) * 1000).toISOString();
    const r = await session.invoke("plugin:sql|execute", {
      db: DB, query: INSERT, values: [id, title, content, tags, entities, connections, summary, "text", "", at, at],
    });
    assert.equal(r.ok, true, JSON.stringify(r));
  }
  await session.refresh();
  await session.waitFor(() => session.execute("return !!document.querySelector('[data-testid=\"dashboard\"]')"), 10000, "the page again");
});
after(async () => {
  await app?.close();
});

const titles = () =>
  app.session.execute(`return [...document.querySelectorAll('[data-testid="note-card"] h3')].map((h) => h.textContent)`);
const text = (css) => app.session.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [css]);

test("the Notes view lists every note and filters by title, content, tags and entities", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-notes"]'));
  await session.waitFor(async () => (await titles()).length === 4, 5000, "four cards");
  assert.deepEqual(await titles(), ["Trip ideas", "Garden plan", "Quantum reading list", "Welcome to Quorvane!"]);
  assert.equal(await text('[data-testid="notes-count"]'), "4 total thoughts");
  await saveScreenshot(session, "notes");
  await session.type(await session.find('input[aria-label="Search notes"]'), "berlin");
  await session.waitFor(async () => (await titles()).join() === "Garden plan", 3000, "the entity match");
  assert.equal(await text('[data-testid="notes-count"]'), "4 total thoughts");
});

test("the search page shares the query; its drop-down offers title, content and tag matches only", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-search"]'));
  const box = await session.waitFor(() => session.find('input[aria-label="Search your second brain"]'), 3000, "the search box");
  assert.equal(await session.attribute(box, "value"), "berlin");
  await session.click(box);
  await session.waitFor(() => text('[data-testid="search-results"]').then((t) => t?.includes("No results found")), 3000, "no drop-down match");
  assert.deepEqual(await titles(), ["Garden plan"]);
  await replaceText(session, box, "QUANT");
  await session.waitFor(async () => (await text('[data-testid="search-results"]'))?.includes("Quantum reading list"), 3000, "the drop-down");
  assert.deepEqual(await titles(), ["Quantum reading list"]);
  // Drawn without a blur the drop-down is opaque: the notes view under it does not show through.
  const fill = await session.execute(`const el = document.querySelector('[data-testid="search-results"]');
    return document.documentElement.classList.contains("no-blur") ? getComputedStyle(el).backgroundColor : null;`);
  if (fill !== null) assert.match(fill, /^rgb\(/, `the drop-down's fill ${fill}`);
  await saveScreenshot(session, "search");
});

test("a card's delete removes the note without opening it", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-notes"]'));
  // The search view shows the same card until its exit is over.
  await session.waitFor(async () => (await session.findAll('[data-testid="view-search"]')).length === 0, 5000, "the search view gone");
  await session.waitFor(async () => (await titles()).join() === "Quantum reading list", 3000, "the filtered card");
  await session.click(await session.find('[aria-label="Delete note"]'));
  await session.waitFor(() => queryDb(dirs.dbPath, "SELECT id FROM notes WHERE id = 'q1'").length === 0, 5000, "the row gone");
  assert.equal(await session.execute("return !!document.querySelector('[role=\"dialog\"]')"), false);
  await session.waitFor(async () => (await text('[data-testid="notes-view"]')).includes("No notes yet. Start capturing your thoughts!"), 3000, "the empty state");
});
