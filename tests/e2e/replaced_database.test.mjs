// Another program replaces the database while the program runs, as a sync tool or a backup
// restore does: a new file renamed over the old one, or the file deleted. After the next
// opening (a page reload, a Focus visit) the page shows the file now at the path, never the
// old one's notes, and its writes land there.
import { test, before } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, waitForApp } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { buttonIn, hasText, waitShown, waitText } from "./lib/ui.mjs";

const dirs = makeHome("qv-replaced-");
let app;

before(async () => {
  app = await launchApp({ dirs });
  await waitText(app.session, "Welcome to Quorvane!", undefined, '[data-testid="recent-note"] button');
});

const insert = (id, title) =>
  "INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at) " +
  `VALUES ('${id}', '${title}', 'Body of ${title}', '[]', '[]', '[]', '', 'text', '', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))`;

/** A copy of the database holding only the note `title`, renamed over the open file. */
function renameOver(title) {
  const copy = path.join(dirs.configDir, "restored.db");
  fs.rmSync(copy, { force: true });
  execDb(dirs.dbPath, `VACUUM INTO '${copy}'`);
  execDb(copy, `DELETE FROM notes; ${insert(title.toLowerCase().replaceAll(" ", "-"), title)}`);
  fs.renameSync(copy, dirs.dbPath);
}

async function showNotes() {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-notes"]'));
  await waitShown(session, '[data-testid="notes-view"]');
}

async function reloadPage() {
  await app.session.refresh();
  await waitForApp(app.session);
}

async function visitFocus() {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-focus"]'));
  await waitShown(session, '[data-testid="view-focus"]');
}

/** The titles the Notes view shows, waiting (past the 15 s reload) until they are `titles`. */
async function waitTitles(titles) {
  const { session } = app;
  const shown = () =>
    session.execute(`return [...document.querySelectorAll('[data-testid="notes-view"] h3')].map((h) => h.textContent.trim()).sort()`);
  await session.waitFor(async () => JSON.stringify(await shown()) === JSON.stringify([...titles].sort()), 20000,
    `the Notes view to show ${JSON.stringify(titles)}`).catch(async (e) => {
    e.message += `; shown: ${JSON.stringify(await shown())}`;
    throw e;
  });
}

test("a file renamed over the open one shows after a page reload, and after a Focus visit", async () => {
  renameOver("Restored before the reload");
  await reloadPage();
  await showNotes();
  await waitTitles(["Restored before the reload"]);

  renameOver("Restored before the visit");
  await visitFocus();
  await showNotes();
  await waitTitles(["Restored before the visit"]);
  assert.equal(await hasText(app.session, "Welcome to Quorvane!"), false);
});

test("a deleted file is made anew with its tables: its notes go after a page reload and after a Focus visit, and writes land", async () => {
  fs.rmSync(dirs.dbPath);
  await reloadPage();
  // The new file is empty: the first load of the page writes the welcome note into it.
  await showNotes();
  await waitTitles(["Welcome to Quorvane!"]);
  assert.deepEqual(queryDb(dirs.dbPath, "SELECT title FROM notes"), [{ title: "Welcome to Quorvane!" }]);

  execDb(dirs.dbPath, insert("doomed", "Written before the delete"));
  await waitTitles(["Welcome to Quorvane!", "Written before the delete"]);
  fs.rmSync(dirs.dbPath);
  await visitFocus();
  await showNotes();
  await waitTitles([]);
  await waitText(app.session, "No notes yet. Start capturing your thoughts!");

  // A note written now lands in the new file.
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-dashboard"]'));
  await session.click(await session.find('[data-testid="new-note"]'));
  const dialog = '[role="dialog"][aria-label="New Note"]';
  await session.type(await waitShown(session, `${dialog} input[aria-label="Note title"]`), "Written after the delete");
  await session.type(await session.find(`${dialog} textarea[aria-label="Note content"]`), "Its body");
  await session.click(await buttonIn(session, dialog, "Save"));
  await session.waitFor(() => queryDb(dirs.dbPath, "SELECT title FROM notes").length === 1, 10000, "the note in the new file");
  assert.deepEqual(queryDb(dirs.dbPath, "SELECT title FROM notes"), [{ title: "Written after the delete" }]);
});
