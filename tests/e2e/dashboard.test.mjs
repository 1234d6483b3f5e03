// The dashboard, the start view: its counters over the welcome note, the recent notes that open
// the editor, and the shortcuts to the other views.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { waitStill } from "./lib/ui.mjs";
import { queryDb } from "./lib/db.mjs";

let app;
const dirs = makeHome();

before(async () => {
  app = await launchApp({ dirs });
  await app.session.waitFor(() => queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 10000, "the welcome note");
});
after(async () => {
  await app?.close();
});

const text = (css) => app.session.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [css]);
const shown = (css) => app.session.execute(`return !!document.querySelector(arguments[0])`, [css]);

test("the counters sum up the welcome note", async () => {
  const { session } = app;
  await session.waitFor(async () => (await text('[data-testid="dashboard"]'))?.includes("1 notes · 2 connections"), 5000, "the count line");
  const tiles = await session.execute(
    `return ["Notes", "Connections", "Sessions", "This Week"].map((l) => document.querySelector('[data-testid="tile-' + l + '"]').textContent)`,
  );
  assert.deepEqual(tiles, ["1Notes", "2Connections", "1Sessions", "1This Week"]);
  const body = await text('[data-testid="dashboard"]');
  assert.match(body, /Knowledge Graph2 connections/);
  assert.match(body, /Focus Mode1 sessions/);
  await waitStill(session);
  await saveScreenshot(session, "dashboard");
});

test("a recent note opens in the editor; the shortcuts switch views", async () => {
  const { session } = app;
  await session.click(await session.findByText("Welcome to Quorvane!", "button"));
  await session.waitFor(() => shown('[aria-label="Edit Note"]'), 5000, "the editor on the note");
  await session.click(await session.find('[aria-label="Edit Note"] button[aria-label="Close"]'));
  await session.waitFor(async () => !(await shown('[aria-label="Edit Note"]')), 5000, "the editor to close");

  const cases = [
    ["View all notes", "button", '[data-testid="notes-view"]'],
    ["Knowledge Graph", "div", null],
    ["Focus Mode", "div", '[data-testid="focus-mode"]'],
  ];
  for (const [label, tag, view] of cases) {
    await session.click(await session.find('[data-testid="nav-dashboard"]'));
    await session.waitFor(() => shown('[data-testid="dashboard"]'), 5000, "the dashboard");
    await session.click(await session.findByText(label, tag));
    await session.waitFor(async () => !(await shown('[data-testid="dashboard"]')), 5000, `leaving by ${label}`);
    if (view) await session.waitFor(() => shown(view), 5000, view);
  }
  assert.equal(await session.execute(`return document.querySelector('[aria-current="page"]').getAttribute("data-testid")`), "nav-focus");
});
