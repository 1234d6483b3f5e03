// Another program replaces the database while the program runs, as a sync tool or a backup
// restore does: a new file renamed over the old one, or the file deleted. Without any opening
// the next save lands in the file now at the path; after the next opening (a page reload, a
// Focus visit) the page shows that file, never the old one's notes; and nothing of the old
// file reaches the new one, also through a second program that reads the path.
import { test, before } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, waitForApp } from "./lib/app.mjs";
import { execFileSync } from "node:child_process";
import { execDb, queryDb } from "./lib/db.mjs";
import { buttonIn, hasText, waitGone, waitShown, waitText } from "./lib/ui.mjs";

const dirs = makeHome("qv-replaced-");
let app;

before(async () => {
  app = await launchApp({ dirs });
  await waitText(app.session, "Welcome to Quorvane!", undefined, '[data-testid="recent-note"] button');
});

const insert = (id, title) =>
  "INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at) " +
  `VALUES ('${id}', '${title}', 'Body of ${title}', '[]', '[]', '[]', '', 'text', '', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))`;

const idOf = (title) => title.toLowerCase().replaceAll(" ", "-");

/** A copy of the open database (no log of its own) holding only the note `title`. */
function copyHolding(title, name = "restored.db") {
  const copy = path.join(dirs.configDir, name);
  fs.rmSync(copy, { force: true });
  execDb(dirs.dbPath, `VACUUM INTO '${copy}'`);
  execDb(copy, `DELETE FROM notes; ${insert(idOf(title), title)}`);
  return copy;
}

/** A copy of the database holding only the note `title`, renamed over the open file. */
function renameOver(title) {
  fs.renameSync(copyHolding(title), dirs.dbPath);
}

/** As renameOver, the copy in WAL mode with the note only in its log, which comes along. */
function renameOverWithLog(title) {
  const copy = copyHolding("Placeholder", "staged.db");
  const incoming = `${dirs.dbPath}.incoming`;
  // The shell copies the files while it holds them open, so the note is in the log alone.
  execFileSync("sqlite3", [copy], {
    input: `PRAGMA journal_mode = WAL;\nPRAGMA wal_autocheckpoint = 0;\nDELETE FROM notes;\n${insert(idOf(title), title)};\n` +
      `.shell cp '${copy}' '${incoming}' && cp '${copy}-wal' '${incoming}-wal'\n`,
  });
  fs.renameSync(`${incoming}-wal`, `${dirs.dbPath}-wal`);
  fs.renameSync(incoming, dirs.dbPath);
}

/** A copy that has only the first two migrations, as an old backup has. */
function renameOverOlder(title) {
  const copy = copyHolding(title, "older.db");
  execDb(copy, "ALTER TABLE notes DROP COLUMN image; DROP TABLE todos; DELETE FROM _schema_migrations WHERE version > 2");
  fs.renameSync(copy, dirs.dbPath);
}

const editor = '[role="dialog"][aria-label="New Note"]';

/** Fills a new note in the editor and presses Save; answers once the editor has closed, when `closes`. */
async function saveNote(title, closes = true) {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-dashboard"]'));
  await session.click(await session.find('[data-testid="new-note"]'));
  await session.type(await waitShown(session, `${editor} input[aria-label="Note title"]`), title);
  await session.type(await session.find(`${editor} textarea[aria-label="Note content"]`), "Its body");
  await session.click(await buttonIn(session, editor, "Save"));
  if (closes) await waitGone(session, editor);
}

const titlesInFile = () => queryDb(dirs.dbPath, "SELECT title FROM notes ORDER BY title").map((r) => r.title);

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

test("after each kind of replacement a save without any opening lands in the new file and shows", async () => {
  const cases = [
    ["renamed over", () => renameOver("Restored plainly"), ["Restored plainly"]],
    ["renamed over with its own log", () => renameOverWithLog("Restored with its log"), ["Restored with its log"]],
    ["deleted", () => fs.rmSync(dirs.dbPath), []],
    ["deleted with its log", () => {
      for (const part of ["", "-wal", "-shm"]) fs.rmSync(dirs.dbPath + part, { force: true });
    }, []],
    ["an older file", () => renameOverOlder("Restored from an old backup"), ["Restored from an old backup"]],
  ];
  await showNotes();
  for (const [kind, replace, kept] of cases) {
    // Replaced while the Notes view is open: no reload, no Focus visit before the save.
    replace();
    const saved = `Saved after ${kind}`;
    await saveNote(saved);
    const expected = [...kept, saved].sort();
    await app.session.waitFor(() => JSON.stringify(titlesInFile()) === JSON.stringify(expected), 10000,
      `the file to hold ${JSON.stringify(expected)} after ${kind}`).catch((e) => {
      e.message += `; the file holds ${JSON.stringify(titlesInFile())}`;
      throw e;
    });
    await showNotes();
    await waitTitles(expected);
  }
  assert.deepEqual(queryDb(dirs.dbPath, "SELECT group_concat(version) AS v FROM _schema_migrations"), [{ v: "1,2,3,4" }]);
  assert.deepEqual(queryDb(dirs.dbPath, "SELECT count(*) AS n FROM todos"), [{ n: 0 }]);
  assert.deepEqual(queryDb(dirs.dbPath, "PRAGMA integrity_check"), [{ integrity_check: "ok" }]);
});

test("a second program reading the path right after a rename over leaves the new file's notes as they were", async () => {
  await saveNote("Only in the old file");
  renameOver("Restored for a reader");
  // Read and closed by the shell, as a backup script checking its restore would.
  assert.deepEqual(titlesInFile(), ["Restored for a reader"]);
  assert.deepEqual(queryDb(dirs.dbPath, "PRAGMA integrity_check"), [{ integrity_check: "ok" }]);
  assert.deepEqual(titlesInFile(), ["Restored for a reader"]);
  await showNotes();
  await waitTitles(["Restored for a reader"]);
});

test("a file that is no database, renamed over, fails the save visibly and is left as it is", async () => {
  const text = path.join(dirs.configDir, "text.db");
  const bytes = "this is certainly not a database file, only some text long enough";
  fs.writeFileSync(text, bytes);
  const good = copyHolding("Restored after the text", "good.db");
  fs.renameSync(text, dirs.dbPath);
  const { session } = app;
  await saveNote("Kept in the editor while refused", false);
  await waitText(session, "Could not save the note");
  assert.equal(fs.readFileSync(dirs.dbPath, "utf8"), bytes);
  // A good file put there later is taken without an opening: Save again stores the note there.
  fs.renameSync(good, dirs.dbPath);
  await session.click(await buttonIn(session, editor, "Save"));
  await waitGone(session, editor);
  assert.deepEqual(titlesInFile(), ["Kept in the editor while refused", "Restored after the text"]);
});

test("closing the window during a long statement ends the program", async () => {
  const other = await launchApp({ dirs: makeHome("qv-long-statement-") });
  const before = cpuTicks(other.programPid);
  await other.session.execute(`window.__QUORVANE__.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" }).then(() =>
    window.__QUORVANE__.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", values: [],
      query: "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c LIMIT 1000000000000) SELECT count(*) FROM c" }))`);
  // The count has been running for a while once the program has used a second and a half of a core more.
  await other.session.waitFor(() => cpuTicks(other.programPid) - before > 150, 60000, "the statement to run");
  // The close waits for the program to end.
  await other.close();
});

/** The CPU time `pid` has used, in clock ticks (a hundredth of a second). */
function cpuTicks(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
}
