// The page's frame in the real window: the welcome note, the periodic reload, the reload key,
// the sidebar, a failing view and a refused write (restarts.test.mjs has the checks across starts).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome, waitForApp } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import {
  buttonIn, consoleLines, freezeDatabase, hasText, pressChord, recordConsole, replaceText, waitEditorFilled, waitGone, waitShown, waitStill,
  waitText, waitToast,
} from "./lib/ui.mjs";

const VIEWS = ["dashboard", "notes", "write", "search", "focus", "graph"];
const dirs = makeHome("qv-shell-");
let app;
const launched = [];

async function start(options = {}) {
  app = await launchApp({ dirs, ...options });
  launched.push(app);
  return app;
}

before(async () => {
  await start();
  await recordConsole(app.session);
});
after(async () => {
  for (const a of launched) await a.close();
});

const notes = () => queryDb(dirs.dbPath, "SELECT id, title, tags FROM notes ORDER BY created_at");

async function reloadByKey(session) {
  await session.execute("window.__beforeReload = true");
  await pressChord(session, ["ctrl"], "r");
  await session.waitFor(
    async () => (await session.execute("return window.__beforeReload === undefined && document.readyState === 'complete'")),
    10000,
    "the page to reload",
  );
  await waitForApp(session);
  await recordConsole(session);
}

test("a fresh database gets the welcome note once, and a page reload adds no second one", async () => {
  const { session } = app;
  await session.waitFor(() => notes().length === 1, 10000, "the welcome note row");
  assert.equal(notes()[0].title, "Welcome to Quorvane!");
  assert.equal(notes()[0].tags, '["welcome","getting-started"]');
  await waitText(session, "Welcome to Quorvane!");

  await session.refresh();
  await waitForApp(session);
  await recordConsole(session);
  await waitText(session, "Welcome to Quorvane!");
  // The reloaded page has read the table (it shows the note), so its one-time welcome check is done.
  await waitStill(session);
  assert.equal(notes().length, 1);
});

test("the sidebar marks exactly the view on show, and an open dialog's backdrop covers it", async () => {
  const { session } = app;
  const navState = () =>
    session.execute(`return [...document.querySelectorAll('[data-testid^="nav-"]')].map((b) => ({
      id: b.dataset.testid.slice(4), secondary: b.classList.contains("bg-secondary"), current: b.getAttribute("aria-current") }))`);
  for (const id of [...VIEWS, "dashboard"]) {
    await session.click(await session.find(`[data-testid="nav-${id}"]`));
    await waitShown(session, `[data-testid="view-${id}"]`);
    const state = await navState();
    assert.deepEqual(state.map((b) => b.id), VIEWS);
    assert.deepEqual(state.filter((b) => b.secondary).map((b) => b.id), [id], `secondary marks only ${id}`);
    assert.deepEqual(state.filter((b) => b.current === "page").map((b) => b.id), [id]);
  }

  await session.click(await session.find('[data-testid="open-capture"]'));
  await waitShown(session, '[role="dialog"][aria-label="Quick Capture"]');
  await assert.rejects(session.click(await session.find('[data-testid="nav-focus"]')), /intercepted/);
  assert.equal((await session.findAll('[data-testid="view-dashboard"]')).length, 1);
  await session.click(await session.find('[role="dialog"][aria-label="Quick Capture"] [aria-label="Close"]'));
  await waitGone(session, '[role="dialog"]');
});

test("Ctrl+R reloads the page, also from a text field; Ctrl+Shift+R does not", async () => {
  const { session } = app;
  await session.execute("window.__beforeReload = true");
  await pressChord(session, ["ctrl", "shift"], "R");
  // Keys arrive in order: once a later key reached the page, the chord before it was handled.
  await session.execute("window.__keysSeen = []; addEventListener('keydown', (e) => window.__keysSeen.push(e.key), true)");
  await pressChord(session, [], "q");
  await session.waitFor(() => session.execute("return window.__keysSeen?.includes('q')"), 0, "a key after the chord");
  assert.equal(await session.execute("return window.__beforeReload"), true, "Ctrl+Shift+R left the page alone");

  await session.click(await session.find('[data-testid="open-capture"]'));
  const text = await waitShown(session, 'textarea[aria-label="Capture text"]');
  await session.type(text, "typed before the reload");
  await reloadByKey(session);
  assert.equal((await session.findAll('[role="dialog"]')).length, 0, "the page started afresh");
  await waitText(session, "Welcome to Quorvane!");
  assert.equal(notes().length, 1);
});

test("a note written by another connection shows after the periodic reload", async (t) => {
  const { session } = app;
  const now = new Date().toISOString();
  execDb(
    dirs.dbPath,
    `INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
     VALUES ('from-shell', 'Written from the shell', 'body', '["outside"]', '[]', '[]', '', 'text', '${now}', '${now}', '')`,
  );
  const start = Date.now();
  await waitText(session, "Written from the shell", 17000);
  t.diagnostic(`shown ${Date.now() - start} ms after the insert`);
});

test("a view that throws while drawing shows View crashed, and Retry draws it again", async () => {
  const { session } = app;
  // Another tool stores the title as a BLOB: the load takes it (as a list of bytes), the Notes view cannot filter it.
  execDb(dirs.dbPath, `UPDATE notes SET title = X'42726f6b656e' WHERE id = 'from-shell'`);
  await reloadByKey(session);
  await session.click(await session.find('[data-testid="nav-notes"]'));
  await waitText(session, "View crashed", 5000, "h2");
  const message = await session.execute(
    `return document.querySelector('[data-testid="view-notes"] h2 + p')?.textContent ?? ""`,
  );
  assert.ok(message.length > 0 && message !== "An unexpected error occurred in this view", `message: ${message}`);
  const crashes = async () => (await consoleLines(session)).filter((l) => l.startsWith("error: ErrorBoundary:")).length;
  const firstCrashes = await crashes();
  assert.ok(firstCrashes >= 1);
  // The sidebar keeps working beside the panel.
  assert.equal((await session.findAll('[data-testid="nav-dashboard"]')).length, 1);

  await session.click(await buttonIn(session, '[data-testid="view-notes"]', "Retry"));
  await session.waitFor(async () => (await crashes()) > firstCrashes, 5000, "Retry to draw the view again");
  await waitText(session, "View crashed", 5000, "h2");

  execDb(dirs.dbPath, `UPDATE notes SET title = 'Written from the shell' WHERE id = 'from-shell'`);
  // Retry until the periodic reload has brought the mended row in; then the view draws.
  await session.waitFor(async () => {
    const retry = await session.findByText("Retry", "button", { wait: false }).catch(() => null);
    if (retry) await session.click(retry).catch(() => {});
    return hasText(session, "Notes", "h1");
  }, 20000, "the Notes view after Retry");
  assert.equal(await hasText(session, "View crashed", "h2"), false);
  await session.click(await session.find('[data-testid="nav-dashboard"]'));
});

test("a write the database refuses leaves the list as it was and logs Failed to update note", async () => {
  const { session } = app;
  await waitShown(session, '[data-testid="view-dashboard"]');
  await waitText(session, "Written from the shell", 5000, '[data-testid="recent-note"] button');
  await session.click(await session.findByText("Written from the shell", "button"));
  const title = await waitEditorFilled(session, 'input[aria-label="Note title"]');
  await replaceText(session, title, "Renamed while frozen");
  const before = notes();
  const lift = freezeDatabase(dirs.dbPath);
  try {
    await session.click(await buttonIn(session, '[role="dialog"]', "Save"));
    assert.equal(await waitToast(session, "Could not save the note"), "error");
    const lines = await consoleLines(session);
    assert.ok(lines.some((l) => l.startsWith("error: Failed to update note:")), lines.join("\n"));
    assert.deepEqual(notes(), before);
    assert.equal(
      await session.execute(`return document.querySelector('[role="dialog"] input[aria-label="Note title"]').value`),
      "Renamed while frozen",
      "the dialog keeps the typed title",
    );
    assert.equal(await hasText(session, "Written from the shell", '[data-testid="recent-note"] button'), true, "the list keeps the old title");
    assert.equal(await hasText(session, "Renamed while frozen", '[data-testid="recent-note"] button'), false);
  } finally {
    lift();
  }
  // Once the file takes writes again, the same dialog saves.
  await session.click(await buttonIn(session, '[role="dialog"]', "Save"));
  await waitToast(session, "Note updated!");
  await waitGone(session, '[role="dialog"]');
  assert.equal(notes().find((n) => n.id === "from-shell").title, "Renamed while frozen");
});

test("emptying the table brings no welcome note until the page loads again", async () => {
  const { session } = app;
  execDb(dirs.dbPath, "DELETE FROM notes");
  await session.waitFor(async () => !(await hasText(session, "Welcome to Quorvane!", '[data-testid="recent-note"] button')), 30000, "the periodic reload");
  // The periodic reload only reads: the empty list it drew was its whole work.
  assert.equal(notes().length, 0);
  await reloadByKey(session);
  await waitText(session, "Welcome to Quorvane!", 5000, '[data-testid="recent-note"] button');
  assert.equal(notes().length, 1);
});
