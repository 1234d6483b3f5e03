// Closing the window through the window manager's close request (a WM_DELETE_WINDOW client
// message, sent by tests/e2e/tools/close_window.c): the Writing Pad stores what was typed since
// its last save before the process ends, and a page that never answers keeps it alive 2 s at most.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { closeWindowNamed, launchApp, makeHome, running, waitUntil } from "./lib/app.mjs";
import { queryDb } from "./lib/db.mjs";
import { sleep, waitShown, waitText } from "./lib/ui.mjs";
import { xClick, xdotool } from "./lib/xpointer.mjs";

const dirs = makeHome("qv-writing-close-");
const launched = [];
after(async () => {
  for (const a of launched) await a.close();
});

async function start(home = dirs) {
  const app = await launchApp({ dirs: home });
  launched.push(app);
  // The page's start-up has run (it stores the welcome note) before anything is typed.
  await waitUntil(() => queryDb(home.dbPath, "SELECT id FROM notes").length >= 1, 0, "the welcome note");
  return app;
}

/** Sends the close request and answers how long the program took to end after it, in ms. */
async function closeByWindowManager(app) {
  const asked = Date.now();
  await closeWindowNamed("Quorvane");
  await waitUntil(() => !running(app.programPid), 0, "the program to end after the close request", 20);
  const took = Date.now() - asked;
  await app.close();
  return took;
}

const LINE = "A thought typed moments before the window closed";
const padNotes = (home) => queryDb(home.dbPath, "SELECT title, content, tags, summary FROM notes WHERE tags = '[\"writing\"]'");

test("a line typed in the Writing Pad is stored when the window closes, and is there at the next start", async () => {
  let app = await start();
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-write"]'));
  const area = await waitShown(session, 'textarea[aria-label="Writing"]');
  await session.type(area, LINE);
  await session.waitFor(() => session.execute(`return document.querySelector('textarea[aria-label="Writing"]').value === arguments[0]`, [LINE]), 0, "the typed line");
  assert.equal(await session.text(await session.find('[data-testid="writing-status"]')), "Unsaved changes");
  assert.deepEqual(padNotes(dirs), [], "nothing stored before the close");
  const today = await session.execute("return new Date().toLocaleDateString()");

  await closeByWindowManager(app);
  assert.deepEqual(padNotes(dirs), [{ title: `Writing - ${today}`, content: LINE, tags: '["writing"]', summary: "8 words" }]);

  app = await start();
  await app.session.click(await app.session.find('[data-testid="nav-notes"]'));
  await waitText(app.session, `Writing - ${today}`);
  await closeByWindowManager(app);
  assert.equal(padNotes(dirs).length, 1, "a pad with nothing new typed stores nothing more");
});

// Real keys at 30 ms each, and the close 60 ms after the last of them: every character is stored.
// With the page made slower than the typing, keys still wait in the window when the close comes;
// fewer of them there, so that on a loaded machine the backlog stays inside the close's bound.
for (const { name, keyCostMs, typed } of [
  { name: "a page that keeps up", keyCostMs: 0, typed: "Each key is kept too" },
  { name: "a page slower than the typing", keyCostMs: 40, typed: "Kept too" },
]) {
  test(`keys typed up to 60 ms before the close are all stored: ${name}`, async () => {
    const home = makeHome("qv-writing-close-keys-");
    const app = await start(home);
    const { session } = app;
    await session.click(await session.find('[data-testid="nav-write"]'));
    await waitShown(session, 'textarea[aria-label="Writing"]');
    await xClick(session, 'textarea[aria-label="Writing"]');
    await session.waitFor(() => session.execute(`return document.activeElement?.getAttribute("aria-label") === "Writing"`), 0, "the pad's focus");
    if (keyCostMs)
      await session.execute(`addEventListener("keydown", () => { const end = performance.now() + arguments[0]; while (performance.now() < end); });`, [keyCostMs]);
    await xdotool("type", "--delay", "30", typed);
    await sleep(60);
    await closeByWindowManager(app);
    assert.deepEqual(padNotes(home).map((n) => n.content), [typed]);
  });
}

test("a page that never answers the close request still lets the process end within about 2 s", async () => {
  const home = makeHome("qv-writing-close-mute-");
  const app = await start(home);
  const { session } = app;
  // A listener that hears the request and never answers.
  await session.executeAsync(`const done = arguments[arguments.length - 1];
    const api = window.__QUORVANE__;
    api.invoke("plugin:event|listen", { event: "window-close-requested", target: { kind: "Any" }, handler: api.transformCallback(() => {}) })
      .then(() => done(true));`);
  const took = await closeByWindowManager(app);
  assert.ok(took >= 1900, `the close waited for the page's answer (${took} ms)`);
  assert.ok(took < 4000, `the process ended ${took} ms after the close request`);
});

test("Quick Capture's text is not stored by a close: it is saved only by Save", async () => {
  const home = makeHome("qv-writing-close-capture-");
  const app = await start(home);
  const { session } = app;
  await session.click(await session.find('[data-testid="open-capture"]'));
  const text = await waitShown(session, 'textarea[aria-label="Capture text"]');
  await session.type(text, "captured but never saved");
  await session.waitFor(() => session.execute(`return document.querySelector('textarea[aria-label="Capture text"]').value.length > 0`), 0, "the typed text");
  const took = await closeByWindowManager(app);
  assert.deepEqual(queryDb(home.dbPath, "SELECT id FROM notes WHERE content LIKE '%never saved%'"), []);
  assert.ok(took < 1900, `a page with nothing to keep is not waited for (${took} ms)`);
});
