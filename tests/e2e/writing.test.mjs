// The Writing Pad in the real window: a save creates one note tagged "writing", the next save
// updates that same row, "Clear" starts a new note, and "Export MD" downloads the text.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { queryDb } from "./lib/db.mjs";
import { waitStill } from "./lib/ui.mjs";

let app;
const dirs = makeHome();
const padNotes = () => queryDb(dirs.dbPath, "SELECT * FROM notes WHERE tags = '[\"writing\"]' ORDER BY created_at");

before(async () => {
  app = await launchApp({ dirs });
});
after(async () => {
  await app?.close();
});

const text = (css) => app.session.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [css]);
const waitStatus = (status) =>
  app.session.waitFor(async () => (await text('[data-testid="writing-status"]'))?.trim() === status, 5000, `the status ${status}`);

test("Save stores the text as one note and the next save updates it", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-write"]'));
  await waitStatus("Unsaved changes");
  assert.equal(await text('[data-testid="writing-counts"]'), "0 words · 0 characters");
  const area = await session.find('textarea[aria-label="Writing"]');
  await session.type(area, "# Plan\uE007Two  words");
  // The counts follow the text once the keys pause.
  await session.waitFor(async () => (await text('[data-testid="writing-counts"]')) === "4 words · 17 characters", 5000, "the counts");
  await session.click(await session.findByText("Save", "button"));
  await waitStatus("Autosaved");
  await session.waitFor(() => padNotes().length === 1, 5000, "the pad's note");
  const [first] = padNotes();
  assert.match(first.title, /^Writing - /);
  assert.equal(first.content, "# Plan\nTwo  words");
  assert.equal(first.summary, "4 words");
  assert.equal(first.source, "text");
  await session.findByText("Saved!", "button");

  await session.type(area, " more");
  await waitStatus("Unsaved changes");
  await session.waitFor(() => session.findByText("Save", "button").then(() => true), 4000, "the Save label back");
  await session.click(await session.findByText("Save", "button"));
  await session.waitFor(() => padNotes()[0]?.summary === "5 words", 5000, "the update");
  assert.equal(padNotes().length, 1);
  assert.equal(padNotes()[0].id, first.id);
  await session.click(await session.findByText("Preview", "button"));
  await session.findByText("Plan", "h1");
  await saveScreenshot(session, "writing-preview");
  await session.click(await session.findByText("Edit", "button"));
  await session.find('textarea[aria-label="Writing"]');
  await waitStill(session);
  await saveScreenshot(session, "writing");
});

test("after Clear the next save creates a second note", async () => {
  const { session } = app;
  await session.click(await session.findByText("Clear", "button"));
  await waitStatus("Unsaved changes");
  const area = await session.find('textarea[aria-label="Writing"]');
  assert.equal(await session.attribute(area, "value"), "");
  await session.type(area, "Another page");
  await session.waitFor(() => session.findByText("Save", "button").then(() => true), 4000, "the Save label back");
  await session.click(await session.findByText("Save", "button"));
  await session.waitFor(() => padNotes().length === 2, 5000, "the second note");
  assert.equal(padNotes()[1].content, "Another page");
});

test("Export MD downloads the text as writing.md with its heading", async () => {
  const { session } = app;
  await session.click(await session.findByText("Export MD", "button"));
  // Where the web view puts downloads is its own choice: look anywhere under the home folder.
  // The file may show before its bytes are in: wait for it to hold something.
  const text = await session.waitFor(() => {
    const file = findFile(dirs.home, "writing.md");
    return file && fs.readFileSync(file, "utf8");
  }, undefined, "the downloaded file with its text");
  assert.equal(text, "# Untitled\n\nAnother page");
});

function findFile(dir, name) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isFile() && entry.name === name) return full;
    if (entry.isDirectory()) {
      const found = findFile(full, name);
      if (found) return found;
    }
  }
  return null;
}

test("at the smallest window the counts and the status each stay on one line", async () => {
  const { session } = app;
  await session.setWindowRect({ width: 900, height: 600 });
  await session.waitFor(() => session.execute("return innerWidth === 900"), 0, "the view 900 wide");
  await session.click(await session.findByText("Clear", "button"));
  await session.type(await session.find('textarea[aria-label="Writing"]'), "A few words for the counts");
  await waitStatus("Unsaved changes");
  const lines = await session.execute(`return ["writing-counts", "writing-status"].map((id) => {
    const el = document.querySelector('[data-testid="' + id + '"]');
    return { id, lines: el.getClientRects().length, height: el.getBoundingClientRect().height, line: parseFloat(getComputedStyle(el).lineHeight) };
  })`);
  for (const { id, lines: boxes, height, line } of lines) {
    assert.equal(boxes, 1, id);
    assert.ok(height < 1.5 * line, `${id} is ${height} px high, a line is ${line} px`);
  }
});
