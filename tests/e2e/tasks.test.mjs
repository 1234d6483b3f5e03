// The Tasks card on the dashboard: add, tick and delete to-dos, checked in the database file.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { queryDb } from "./lib/db.mjs";
import { xClick, xdotool } from "./lib/xpointer.mjs";

let app;
const dirs = makeHome();
const todos = () => queryDb(dirs.dbPath, "SELECT id, text, done, note_id FROM todos ORDER BY created_at");

before(async () => {
  app = await launchApp({ dirs });
});
after(async () => {
  await app?.close();
});

const countText = () =>
  app.session.execute(`return document.querySelector('[data-testid="task-count"]')?.textContent ?? null`);

test("a task is added trimmed, ticked, unticked and deleted, and the table follows each step", async () => {
  const { session } = app;
  await session.waitFor(() => session.findByText("No tasks yet"), 10000, "the empty task list");
  await session.waitFor(async () => (await countText()) === "0/0", 3000, "the count 0/0");
  const field = await session.find('input[aria-label="New task"]');
  await session.type(field, "  Buy milk  \uE007");
  await session.waitFor(() => todos().length === 1, 5000, "the first row");
  await session.type(field, "Call Ann");
  await session.click(await session.find('button[aria-label="Add task"]'));
  await session.waitFor(() => todos().length === 2, 5000, "the second row");
  assert.deepEqual(todos().map((t) => [t.text, t.done, t.note_id]), [["Buy milk", 0, ""], ["Call Ann", 0, ""]]);
  // The field empties when the page has the write's answer, which can come after the row is in the file.
  await session.waitFor(async () => (await session.attribute(field, "value")) === "", 5000, "the emptied field");
  await session.waitFor(async () => (await countText()) === "2/2", 3000, "the count 2/2");

  await session.click(await session.find('[aria-label="Mark done: Buy milk"]'));
  await session.waitFor(() => todos()[0].done === 1, 5000, "the tick in the table");
  await session.waitFor(async () => (await countText()) === "1/2", 3000, "the count 1/2");
  await saveScreenshot(session, "tasks");
  await session.click(await session.find('[aria-label="Mark open: Buy milk"]'));
  await session.waitFor(() => todos()[0].done === 0, 5000, "the untick in the table");

  await session.click(await session.find('[aria-label="Mark done: Call Ann"]'));
  await session.waitFor(() => todos()[1].done === 1, 5000, "the second tick");
  // The bin of a done task is always visible.
  await session.click(await session.find('[aria-label="Delete task: Call Ann"]'));
  await session.waitFor(() => todos().length === 1, 5000, "the delete in the table");
  assert.equal(todos()[0].text, "Buy milk");
});

test("the list is read again from the table when the dashboard is shown again", async () => {
  const { session } = app;
  const id = queryDb(dirs.dbPath, "SELECT id FROM todos")[0].id;
  await session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
  const added = await session.invoke("plugin:sql|execute", {
    db: "sqlite:quorvane.db",
    query: "INSERT INTO todos (id, text, done, note_id, created_at) VALUES ($1, $2, $3, $4, $5)",
    values: ["outside", "Written elsewhere", 1, "", "2020-01-01T00:00:00.000Z"],
  });
  assert.equal(added.ok, true, JSON.stringify(added));
  await session.click(await session.find('[data-testid="nav-notes"]'));
  await session.waitFor(() => session.execute(`return !document.querySelector('[data-testid="dashboard"]')`), 3000, "the notes view");
  await session.click(await session.find('[data-testid="nav-dashboard"]'));
  await session.waitFor(() => session.findByText("Written elsewhere"), 5000, "the row written elsewhere");
  await session.waitFor(async () => (await countText()) === "1/2", 3000, "the count 1/2");
  assert.ok(id);
});

test("tasks typed one after another with real keys, 40 ms a key and no pause after Enter, are stored as typed", async () => {
  const { session } = app;
  const before = todos().length;
  const field = await session.find('input[aria-label="New task"]');
  await xClick(session, 'input[aria-label="New task"]');
  await session.waitFor(() => session.execute(`return document.activeElement?.getAttribute("aria-label") === "New task"`), 3000, "the field's focus");
  const typed = [0, 1, 2, 3].map((n) => `Task number ${n} typed quickly`);
  for (const task of typed) {
    await xdotool("type", "--delay", "40", task);
    await xdotool("key", "Return");
  }
  // The page may take its keys well behind the typing on a busy machine. Run out, the wait
  // shows what was stored instead.
  await session.waitFor(() => todos().length === before + 4, 120000, "the four rows").catch(() => {});
  assert.deepEqual(todos().slice(before).map((t) => t.text), typed);
  await session.waitFor(async () => (await session.attribute(field, "value")) === "", 5000, "the emptied field");
});
