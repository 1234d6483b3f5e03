// The note editor in the real window: a new note, an edited one with tags and analysis, fields
// an edit keeps, deletion, an analysis error, and a write the database refuses.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, waitForApp } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { startAiStub } from "./lib/ai_stub.mjs";
import { buttonIn, freezeDatabase, hasText, pendingToasts, replaceText, waitEditorFilled, waitGone, waitShown, waitText, waitToast } from "./lib/ui.mjs";

const NEW = '[role="dialog"][aria-label="New Note"]';
const EDIT = '[role="dialog"][aria-label="Edit Note"]';
const dirs = makeHome("qv-editor-");
let app;
let ai;
let generateReply = () => ai.generateReply("");

before(async () => {
  ai = await startAiStub();
  ai.setReply((req) => (req.url === "/api/generate" ? generateReply() : { status: 200, body: '{"models":[]}' }));
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  fs.writeFileSync(path.join(dirs.dataDir, "settings.json"), JSON.stringify({ settings: { ollamaEndpoint: ai.endpoint } }));
  app = await launchApp({ dirs });
  await app.session.waitFor(() => fs.existsSync(dirs.dbPath) && rows().length === 1, 10000, "the welcome note");
});
after(async () => {
  await app?.close();
  await ai?.close();
});

const rows = () => queryDb(dirs.dbPath, "SELECT * FROM notes ORDER BY created_at");
const row = (id) => rows().find((r) => r.id === id);
const value = (session, css) => session.execute("return document.querySelector(arguments[0]).value", [css]);
const shownTags = (session, dialog) => session.execute(
  `return [...document.querySelectorAll(arguments[0] + ' [aria-label^="Remove tag "]')].map((b) => b.textContent)`, [dialog]);

async function openNew(session) {
  await waitGone(session, '[role="dialog"]');
  await session.click(await session.findByText("New Note", "button"));
  return waitShown(session, `${NEW} textarea[aria-label="Note content"]`);
}

async function openExisting(session, title) {
  await waitGone(session, '[role="dialog"]');
  await waitText(session, title, 5000, '[data-testid="recent-note"] button');
  await session.click(await session.findByText(title, "button"));
  return waitEditorFilled(session);
}

async function addTagByEnter(session, dialog, typed) {
  await session.type(await session.find(`${dialog} input[aria-label="Add tag"]`), typed + "\uE007");
}

test("a new note: content, title from 61 characters, tags by Enter and by Add", async () => {
  const { session } = app;
  const content = "A new note typed into the editor, sixty-one characters long!!";
  assert.equal(content.length, 61);
  await session.type(await openNew(session), content);
  await addTagByEnter(session, NEW, " Work ");
  await addTagByEnter(session, NEW, "WORK");
  assert.equal(await value(session, `${NEW} input[aria-label="Add tag"]`), "", "the entry empties also when nothing is added");
  await session.type(await session.find(`${NEW} input[aria-label="Add tag"]`), "ideas");
  await session.click(await buttonIn(session, NEW, "Add"));
  assert.deepEqual(await shownTags(session, NEW), ["work ×", "ideas ×"]);
  assert.equal((await session.findAll(`${NEW} [aria-label="Delete note"]`)).length, 0, "no delete for a new note");

  await session.click(await buttonIn(session, NEW, "Save"));
  assert.equal(await waitToast(session, "Note created!"), "success");
  await waitGone(session, NEW);
  const created = rows().find((r) => r.content === content);
  assert.ok(created);
  assert.equal(created.title, content.slice(0, 60) + "...");
  assert.equal(created.tags, '["work","ideas"]');
  assert.equal(created.entities, "[]");
  assert.equal(created.connections, "[]");
  assert.equal(created.summary, "");
  assert.equal(created.source, "text");
  assert.equal(created.image, "");
  assert.equal(created.created_at, created.updated_at);
});

test("an edited note: text, tags removed and merged from the analysis, then saved as an update", async () => {
  const { session } = app;
  const before = rows().find((r) => r.tags === '["work","ideas"]');
  const area = await openExisting(session, before.title);
  assert.equal(await value(session, `${EDIT} input[aria-label="Note title"]`), before.title);
  await replaceText(session, area, "Edited text of the note");
  await session.click(await session.find(`${EDIT} [aria-label="Remove tag ideas"]`));
  assert.deepEqual(await shownTags(session, EDIT), ["work ×"]);

  generateReply = () => ai.generateReply(JSON.stringify({ summary: "Edited summary", tags: ["AI", "work"], entities: [], connections: [] }));
  await session.click(await buttonIn(session, EDIT, "AI Analyze"));
  await waitText(session, "Edited summary", 10000, `${EDIT} p`);
  assert.deepEqual(await shownTags(session, EDIT), ["work ×", "AI ×"]);
  // The page also checks the service's reachability now and then: read the last generation request.
  const prompt = JSON.parse(ai.requests.findLast((r) => r.url === "/api/generate").body).prompt;
  assert.ok(prompt.includes("Text: Edited text of the note\n"), prompt);

  // The update's time must differ from the insert's.
  await session.waitFor(() => Date.now() > Date.parse(before.updated_at), 0, "the clock to pass the insert's time");
  await session.click(await buttonIn(session, EDIT, "Save"));
  await waitToast(session, "Note updated!");
  await waitGone(session, EDIT);
  const after = row(before.id);
  assert.equal(after.content, "Edited text of the note");
  assert.equal(after.title, before.title);
  assert.equal(after.tags, '["work","AI"]');
  assert.equal(after.summary, "Edited summary");
  assert.equal(after.created_at, before.created_at);
  assert.ok(after.updated_at > before.updated_at);
  assert.equal(rows().length, 2);
});

test("an edit keeps the picture path, source, entities, connections and creation time", async () => {
  const { session } = app;
  execDb(dirs.dbPath, `INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
    VALUES ('pic', 'A picture note', '[Screenshot: cat.png]', '[]', '["Cat"]', '["Pets"]', '', 'screenshot',
            '2024-01-02T03:04:05.000Z', '2024-01-02T03:04:05.000Z', '/home/me/cat.png')`);
  await session.refresh();
  await waitForApp(session);
  const title = await (await openExisting(session, "A picture note"), session.find(`${EDIT} input[aria-label="Note title"]`));
  await replaceText(session, title, "A renamed picture note");
  await session.click(await buttonIn(session, EDIT, "Save"));
  await waitToast(session, "Note updated!");
  const kept = row("pic");
  assert.equal(kept.title, "A renamed picture note");
  assert.equal(kept.image, "/home/me/cat.png");
  assert.equal(kept.source, "screenshot");
  assert.equal(kept.entities, '["Cat"]');
  assert.equal(kept.connections, '["Pets"]');
  assert.equal(kept.created_at, "2024-01-02T03:04:05.000Z");
});

test("a failed analysis shows its error text; blanks leave Save and AI Analyze disabled", async () => {
  const { session } = app;
  await openExisting(session, "A renamed picture note");
  generateReply = () => ({ status: 200, body: '{"done":true}' });
  await session.click(await buttonIn(session, EDIT, "AI Analyze"));
  const alert = await waitShown(session, `${EDIT} [role="alert"]`, 10000);
  assert.equal((await session.text(alert)).trim(), "OLLAMA_EMPTY");
  const area = await session.find(`${EDIT} textarea[aria-label="Note content"]`);
  await replaceText(session, area, "   ");
  for (const label of ["Save", "AI Analyze"]) {
    assert.equal(await session.attribute(await buttonIn(session, EDIT, label), "disabled"), "true", label);
  }
  await session.click(await session.find(`${EDIT} [aria-label="Close"]`));
  await waitGone(session, EDIT);
  assert.equal(row("pic").content, "[Screenshot: cat.png]", "closing drops the change");
});

test("delete removes the note without a question or a toast", async () => {
  const { session } = app;
  await waitGone(session, '[data-testid="toast"]', 6000);
  await openExisting(session, "A renamed picture note");
  await session.click(await session.find(`${EDIT} [aria-label="Delete note"]`));
  await waitGone(session, EDIT);
  assert.equal(row("pic"), undefined);
  // Once the list has dropped the note, the delete's handler has run to its end: no toast came.
  await session.waitFor(async () => !(await hasText(session, "A renamed picture note", '[data-testid="recent-note"] button')),
    0, "the list to drop the note");
  assert.deepEqual(await pendingToasts(session), []);
});

test("a write the database refuses keeps the new note in the editor", async () => {
  const { session } = app;
  const count = rows().length;
  await session.type(await openNew(session), "Kept in the editor through a refused write");
  const lift = freezeDatabase(dirs.dbPath);
  try {
    await session.click(await buttonIn(session, NEW, "Save"));
    assert.equal(await waitToast(session, "Could not save the note"), "error");
    assert.equal(await value(session, `${NEW} textarea[aria-label="Note content"]`), "Kept in the editor through a refused write");
    assert.equal(await buttonIn(session, NEW, "Save").then(() => true), true, "Save is offered again");
  } finally {
    lift();
  }
  assert.equal(rows().length, count);
  await session.click(await buttonIn(session, NEW, "Save"));
  await waitToast(session, "Note created!");
  await waitGone(session, NEW);
  assert.equal(rows().filter((r) => r.content === "Kept in the editor through a refused write").length, 1);
});
