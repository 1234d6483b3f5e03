// Capturing and editing notes in the real window: the welcome note, Quick Capture with the AI
// stand-in, and the note editor's create and update, checked in the database file.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "./lib/app.mjs";
import { queryDb } from "./lib/db.mjs";
import { startAiStub } from "./lib/ai_stub.mjs";
import { replaceText, waitEditorFilled, waitGone, waitToast } from "./lib/ui.mjs";

let app;
let ai;
const dirs = makeHome();

before(async () => {
  ai = await startAiStub();
  ai.setReply((req) =>
    req.url === "/api/generate"
      ? ai.generateReply(JSON.stringify({ summary: "A short summary", tags: ["ideas", "e2e"], entities: [], connections: [] }))
      : { status: 200, body: JSON.stringify({ models: [] }) },
  );
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  fs.writeFileSync(path.join(dirs.dataDir, "settings.json"), JSON.stringify({ settings: { ollamaEndpoint: ai.endpoint } }));
  app = await launchApp({ dirs });
});
after(async () => {
  await app?.close();
  await ai?.close();
});

const find = (css) => app.session.find(css);
const findAll = (css) => app.session.findAll(css);
const findByText = (text, tag) => app.session.findByText(text, tag);

const notes = () => queryDb(dirs.dbPath, "SELECT * FROM notes ORDER BY created_at");

test("a fresh database gets exactly the welcome note", async () => {
  const { session } = app;
  await session.waitFor(() => notes().length === 1, 10000, "the welcome note");
  const [welcome] = notes();
  assert.equal(welcome.title, "Welcome to Quorvane!");
  assert.equal(welcome.tags, '["welcome","getting-started"]');
  await findByText("Welcome to Quorvane!", "button");
});

test("Quick Capture analyses the text and stores it with summary and tags", async () => {
  const { session } = app;
  await session.click(await find('[aria-label="Capture"]'));
  const text = await find('textarea[aria-label="Capture text"]');
  await session.type(text, "An idea worth keeping");
  await session.click(await findByText("AI Analyze", "button"));
  await findByText("A short summary", "p").catch(async () =>
    session.waitFor(() => findByText("A short summary"), 10000, "the summary"),
  );
  assert.equal(JSON.parse(ai.requests.find((r) => r.url === "/api/generate").body).model, "llama3.2");
  await session.click(await findByText("Save", "button"));
  await waitToast(session, "Note captured!");
  await waitGone(session, '[aria-label="Quick Capture"]');
  const captured = notes().find((n) => n.content === "An idea worth keeping");
  assert.ok(captured, "the captured row");
  assert.equal(captured.title, "An idea worth keeping");
  assert.equal(captured.summary, "A short summary");
  assert.equal(captured.tags, '["ideas","e2e"]');
  assert.equal(captured.source, "text");
});

test("the editor creates a note and then updates it", async () => {
  const { session } = app;
  await session.click(await findByText("New Note", "button"));
  await session.type(await find('textarea[aria-label="Note content"]'), "Written in the editor");
  const tag = await find('input[aria-label="Add tag"]');
  await session.type(tag, " Work \uE007");
  await findByText("work ×");
  await session.click(await findByText("Save", "button"));
  await waitToast(session, "Note created!");
  await waitGone(session, '[aria-label="New Note"]');
  const created = notes().find((n) => n.content === "Written in the editor");
  assert.ok(created, "the created row");
  assert.equal(created.tags, '["work"]');

  await session.click(await findByText("Written in the editor", "button"));
  const title = await waitEditorFilled(session, 'input[aria-label="Note title"]');
  await replaceText(session, title, "Renamed");
  await session.click(await findByText("Save", "button"));
  await waitToast(session, "Note updated!");
  await waitGone(session, '[aria-label="Edit Note"]');
  const updated = notes().find((n) => n.id === created.id);
  assert.equal(updated.title, "Renamed");
  assert.equal(updated.created_at, created.created_at);
  assert.notEqual(updated.updated_at, created.updated_at);
});
