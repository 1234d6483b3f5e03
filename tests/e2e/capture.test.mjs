// Quick Capture in the real window: the stored row for typed text with and without analysis,
// the AI stand-in's reply forms, a picture through the real file chooser, a recording through a
// page-side media stand-in, a refused write, and the keyword fallback with no service at all.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { launchApp, makeHome, repoRoot, waitUntil } from "./lib/app.mjs";
import { queryDb } from "./lib/db.mjs";
import { startAiStub } from "./lib/ai_stub.mjs";
import { buttonIn, freezeDatabase, sleep, waitGone, waitShown, waitText, waitToast } from "./lib/ui.mjs";
import { xdotool } from "./lib/xpointer.mjs";

const DIALOG = '[role="dialog"][aria-label="Quick Capture"]';
const dirs = makeHome("qv-capture-");
const settingsFile = path.join(dirs.dataDir, "settings.json");
const launched = [];
let app;
let ai;
let generateReply;

before(async () => {
  ai = await startAiStub();
  ai.setReply((req) => (req.url === "/api/generate" ? generateReply() : { status: 200, body: '{"models":[]}' }));
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  fs.writeFileSync(settingsFile, JSON.stringify({ settings: { ollamaEndpoint: ai.endpoint, ollamaModel: "tiny" } }));
  app = await launchApp({ dirs });
  launched.push(app);
  await app.session.waitFor(() => rows().length === 1, 0, "the welcome note");
});
after(async () => {
  for (const a of launched) await a.close();
  await ai?.close();
});

const rows = () => (fs.existsSync(dirs.dbPath) ? queryDb(dirs.dbPath, "SELECT * FROM notes ORDER BY created_at") : []);
const rowWith = (content) => rows().filter((r) => r.content === content);
const field = (session, label) => session.execute(
  `return document.querySelector(arguments[0]).value`, [`${DIALOG} [aria-label="${label}"]`]);

async function openCapture(session) {
  await session.click(await session.find('[data-testid="open-capture"]'));
  return waitShown(session, `${DIALOG} textarea[aria-label="Capture text"]`);
}

async function saveCapture(session) {
  await session.click(await buttonIn(session, DIALOG, "Save"));
  await waitToast(session, "Note captured!");
  await waitGone(session, DIALOG);
}

async function cancelCapture(session) {
  await session.click(await buttonIn(session, DIALOG, "Cancel"));
  await waitGone(session, DIALOG);
}

function assertStored(row, expected) {
  assert.ok(row, "the stored row");
  for (const [key, value] of Object.entries(expected)) assert.equal(row[key], value, key);
  assert.equal(row.created_at, row.updated_at);
  assert.match(row.created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
}

test("typed text without analysis: the title comes from the first 60 characters", async () => {
  const { session } = app;
  const sixty = "Sixty characters of text, counted as the web view counts it.";
  assert.equal(sixty.length, 60);
  const cases = [
    { text: sixty, title: "", expect: sixty },
    { text: sixty + "!", title: "", expect: sixty + "..." },
    { text: "  spaced text kept as typed  ", title: "My own title", expect: "My own title" },
  ];
  for (const c of cases) {
    const area = await openCapture(session);
    await session.type(area, c.text);
    if (c.title) await session.type(await session.find(`${DIALOG} input[aria-label="Title"]`), c.title);
    await saveCapture(session);
    const found = rowWith(c.text);
    assert.equal(found.length, 1, `one row for ${JSON.stringify(c.text)}`);
    assertStored(found[0], {
      title: c.expect, tags: "[]", entities: "[]", connections: "[]", summary: "", source: "text", image: "",
    });
  }
});

test("a text of blanks leaves Save and AI Analyze disabled", async () => {
  const { session } = app;
  await session.type(await openCapture(session), "   ");
  for (const label of ["Save", "AI Analyze"]) {
    assert.equal(await session.attribute(await buttonIn(session, DIALOG, label), "disabled"), "true", label);
  }
  await cancelCapture(session);
});

test("the stand-in's reply forms reach the dialog and the stored row", async () => {
  const { session } = app;
  const fenced = {
    reply: () => ai.generateReply(
      '```json\n{"summary":"Fenced summary","tags":["fence","json"],"entities":["E"],"connections":["C"],"confidence":0.9}\n```'),
    summary: "Fenced summary",
    tags: ["fence", "json"],
  };
  const loose = {
    reply: () => ai.generateReply(
      'Here is what I found.\nsummary: A loose summary\n{ "tags": [\n- planning\n- work\n]}\n'),
    summary: "A loose summary",
    tags: ["planning", "work"],
  };
  for (const c of [fenced, loose]) {
    generateReply = c.reply;
    const text = `Analysed as ${c.summary}`;
    const before = ai.requests.length;
    await session.type(await openCapture(session), text);
    await session.click(await buttonIn(session, DIALOG, "AI Analyze"));
    await waitText(session, c.summary, 10000, `${DIALOG} p`);
    for (const tag of c.tags) await waitText(session, tag, 2000, `${DIALOG} div`);
    const sent = JSON.parse(ai.requests.slice(before).find((r) => r.url === "/api/generate").body);
    assert.equal(sent.model, "tiny");
    assert.ok(sent.prompt.includes(`\n\nText: ${text}\n\nJSON:`));
    await saveCapture(session);
    // The dialog hands over only summary and tags; the reply's entities and connections stay behind.
    assertStored(rowWith(text)[0], {
      title: text, summary: c.summary, tags: JSON.stringify(c.tags), entities: "[]", connections: "[]", source: "text",
    });
  }
});

test("a reply without a response shows OLLAMA_EMPTY and keeps the text", async () => {
  const { session } = app;
  generateReply = () => ({ status: 200, body: JSON.stringify({ model: "tiny", done: true }) });
  await session.type(await openCapture(session), "No answer for this one");
  await session.click(await buttonIn(session, DIALOG, "AI Analyze"));
  const alert = await waitShown(session, `${DIALOG} [role="alert"]`, 10000);
  assert.equal((await session.text(alert)).trim(), "OLLAMA_EMPTY");
  assert.equal(await field(session, "Capture text"), "No answer for this one");
  await saveCapture(session);
  assertStored(rowWith("No answer for this one")[0], { summary: "", tags: "[]" });
});

// The chooser's window while it is mapped; one that is going away is unmapped first.
const visibleChooser = async () =>
  (await xdotool("search", "--onlyvisible", "--name", "^Open File$").catch(() => "")).trim().split("\n").filter(Boolean)[0];

/**
 * Sends each of `steps` (xdotool's own steps, one call each) to the file chooser once it shows,
 * and answers when it has closed. No window manager runs here, so the chooser is focused first.
 * Keys that reach it while it is still setting itself up can be lost, or overwritten when its
 * location entry fills itself in, and xdotool cannot read its state: the steps go again, with more
 * patience each time, until the chooser closes.
 */
async function inFileChooser(steps, what) {
  let sent = false;
  let patience = 1000;
  await waitUntil(async () => {
    const chooser = await visibleChooser();
    if (!chooser) return sent;
    for (const keys of steps) await xdotool("windowfocus", "--sync", chooser, ...keys);
    sent = true;
    for (const end = Date.now() + patience; Date.now() < end; await sleep(100)) if (!(await visibleChooser())) return true;
    patience *= 2;
    return false;
  }, 60000, what);
}

// Typing a path that starts with "/" opens the location entry; select-all first, so a second try
// replaces what the first left there. ("type" takes every word after it, so Return goes alone.)
const chooseInFileChooser = (file) =>
  inFileChooser([["key", "ctrl+a", "type", "--delay", "5", file], ["key", "Return"]], `the file chooser to take ${file}`);
const cancelFileChooser = () => inFileChooser([["key", "Escape"]], "the file chooser to take Escape");

test("a picture picked in the file chooser is stored as a screenshot note with its path", async () => {
  const { session } = app;
  const folder = fs.mkdtempSync(path.join(dirs.home, "pictures-"));
  const picture = path.join(folder, "cat.gif");
  fs.copyFileSync(path.join(repoRoot, "tests/e2e/fixtures/pixel.gif"), picture);

  await session.type(await openCapture(session), "typed first, replaced by the picture");
  // Cancelling the chooser leaves the empty picture panel.
  await session.click(await buttonIn(session, DIALOG, "Screenshot"));
  await cancelFileChooser();
  await waitText(session, "Click to select an image", 5000, `${DIALOG} span`);

  await session.click(await session.find(`${DIALOG} [aria-label="Select an image"]`));
  await chooseInFileChooser(picture);
  await waitText(session, "✓ Image selected", 10000, `${DIALOG} span`);
  const panel = await session.execute(`return document.querySelector('[data-testid="picture-panel"]').textContent`);
  assert.ok(panel.includes("cat.gif"), panel + " / " + (await field(session, "Capture text").catch(() => "")) + " / " + (await field(session, "Title")));
  const date = await session.execute("return new Date().toLocaleDateString()");
  assert.equal(await field(session, "Title"), `Screenshot - ${date}`);
  await session.click(await buttonIn(session, DIALOG, "Text"));
  assert.equal(await field(session, "Capture text"), "[Screenshot: cat.gif]");
  await saveCapture(session);
  assertStored(rowWith("[Screenshot: cat.gif]")[0], {
    title: `Screenshot - ${date}`, source: "screenshot", image: picture, tags: "[]", summary: "",
  });
});

// A media stand-in on the page: the recorder delivers chunks of the sizes in window.__chunkSizes
// when stopped, and each track counts its stop.
const MEDIA_STAND_IN = `
  window.__tracksStopped = 0;
  window.__recorderTypes = [];
  const stream = { getTracks: () => [{ stop: () => { window.__tracksStopped += 1; } }] };
  Object.defineProperty(navigator, "mediaDevices", { configurable: true, value: {
    getUserMedia: (c) => window.__micRefused ? Promise.reject(new DOMException("denied", "NotAllowedError"))
                                             : Promise.resolve(stream) } });
  window.MediaRecorder = class {
    constructor(s, options) { this.state = "inactive"; window.__recorderTypes.push(options && options.mimeType); }
    start() { this.state = "recording"; }
    stop() {
      this.state = "inactive";
      for (const size of window.__chunkSizes) this.ondataavailable({ data: new Blob([new Uint8Array(size)]) });
      this.onstop();
    }
  };`;

test("a recording leaves its size in KB, halves rounded up, and releases the microphone", async () => {
  const { session } = app;
  await session.execute(MEDIA_STAND_IN);
  // The size table itself is checked at unit level; here the chunks of one real dialog add up.
  const cases = [{ sizes: [0, 700, 900], kb: 2 }];
  for (const [i, c] of cases.entries()) {
    await session.execute("window.__chunkSizes = arguments[0]", [c.sizes]);
    await session.type(await openCapture(session), "replaced by the recording");
    await session.click(await buttonIn(session, DIALOG, "Voice"));
    await session.click(await session.find(`${DIALOG} [aria-label="Start recording"]`));
    await session.click(await waitShown(session, `${DIALOG} [aria-label="Stop recording"]`));
    const area = await waitShown(session, `${DIALOG} textarea[aria-label="Capture text"]`);
    assert.ok(area);
    // The recorder's stop hands its chunks over after the text field shows again.
    const expected = `[Voice recording - ${c.kb} KB]`;
    await session.waitFor(async () => (await field(session, "Capture text")) === expected, 0, `the text ${expected}`);
    assert.match(await field(session, "Title"), /^Voice Note \S/);
    assert.equal(await session.execute("return window.__tracksStopped"), i + 1, "the microphone is released");
    if (i < cases.length - 1) await cancelCapture(session);
  }
  assert.deepEqual(await session.execute("return window.__recorderTypes"), Array(cases.length).fill("audio/webm"));
  const title = await field(session, "Title");
  await saveCapture(session);
  assertStored(rowWith("[Voice recording - 2 KB]")[0], { title, source: "text", image: "" });

  await session.execute("window.__micRefused = true");
  await openCapture(session);
  await session.click(await buttonIn(session, DIALOG, "Voice"));
  await session.click(await session.find(`${DIALOG} [aria-label="Start recording"]`));
  const alert = await waitShown(session, `${DIALOG} [role="alert"]`);
  assert.equal((await session.text(alert)).trim(), "Microphone access denied. Check permissions.");
  await cancelCapture(session);
});

test("the error line stays through a change of mode and a picture taken, until the next analysis or a reset", async () => {
  const { session } = app;
  const alert = `${DIALOG} [role="alert"]`;
  // The error line's text, or null when there is none.
  const line = () => session.execute("return document.querySelector(arguments[0])?.textContent.trim() ?? null", [alert]);
  await session.execute(MEDIA_STAND_IN);
  await session.execute("window.__micRefused = true");
  await session.type(await openCapture(session), "typed before the microphone was refused");
  await session.click(await buttonIn(session, DIALOG, "Voice"));
  await session.click(await session.find(`${DIALOG} [aria-label="Start recording"]`));
  await waitShown(session, alert);
  // The text area is drawn in the same update as the mode, after the click has been handled.
  await session.click(await buttonIn(session, DIALOG, "Text"));
  await waitShown(session, `${DIALOG} textarea[aria-label="Capture text"]`);
  assert.equal(await line(), "Microphone access denied. Check permissions.", "after Text");

  const folder = fs.mkdtempSync(path.join(dirs.home, "pictures-"));
  const picture = path.join(folder, "dog.gif");
  fs.copyFileSync(path.join(repoRoot, "tests/e2e/fixtures/pixel.gif"), picture);
  await session.click(await buttonIn(session, DIALOG, "Screenshot"));
  await chooseInFileChooser(picture);
  await waitText(session, "✓ Image selected", 10000, `${DIALOG} span`);
  assert.equal(await line(), "Microphone access denied. Check permissions.", "after a picture taken");

  // The next analysis clears it as it starts.
  generateReply = () => ai.generateReply('{"summary":"Looked at again","tags":["again"],"entities":[],"connections":[],"confidence":0.9}');
  await session.click(await buttonIn(session, DIALOG, "AI Analyze"));
  await waitText(session, "Looked at again", 10000, `${DIALOG} p`);
  await waitGone(session, alert);

  // Closed and opened again, the dialog is reset: no error line.
  await cancelCapture(session);
  await openCapture(session);
  assert.equal(await session.execute("return document.querySelector(arguments[0])", [alert]), null, "after a reset");
  await cancelCapture(session);
});

test("a write the database refuses keeps the capture in the dialog", async () => {
  const { session } = app;
  const count = rows().length;
  await session.type(await openCapture(session), "Kept through a refused write");
  const lift = freezeDatabase(dirs.dbPath);
  try {
    await session.click(await buttonIn(session, DIALOG, "Save"));
    assert.equal(await waitToast(session, "Could not save the note"), "error");
    assert.equal(await field(session, "Capture text"), "Kept through a refused write");
  } finally {
    lift();
  }
  assert.equal(rows().length, count);
  await saveCapture(session);
  assert.equal(rowWith("Kept through a refused write").length, 1);
});

/**
 * A loopback port nobody listens on. It lies below the range the system hands out for port 0, so
 * no stand-in or driver started beside this check can take it in the meantime.
 */
async function closedPort() {
  const refused = (port) => new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    socket.on("connect", () => { socket.destroy(); resolve(false); });
    socket.on("error", (e) => resolve(e.code === "ECONNREFUSED"));
  });
  return waitUntil(async () => {
    const port = 20000 + Math.floor(Math.random() * 10000);
    return (await refused(port)) && port;
  }, undefined, "a closed loopback port");
}

test("with no service at all the analysis falls back to keywords of the text", async () => {
  await app.close();
  const port = await closedPort();
  fs.writeFileSync(settingsFile, JSON.stringify({ settings: { ollamaEndpoint: `http://127.0.0.1:${port}` } }));
  app = await launchApp({ dirs });
  launched.push(app);
  const { session } = app;
  const text = "The Quick brown fox, jumping over the lazy dogs!";
  // The page has read the stored endpoint once it writes the settings back, filled up to every key.
  await session.waitFor(() => "theme" in (JSON.parse(fs.readFileSync(settingsFile, "utf8")).settings ?? {}), 0, "the page to read its settings");
  await session.type(await openCapture(session), text);
  await session.click(await buttonIn(session, DIALOG, "AI Analyze"));
  await waitText(session, "9 words captured", 15000, `${DIALOG} p`);
  await saveCapture(session);
  assertStored(rowWith(text)[0], { summary: "9 words captured", tags: '["brown","dogs","jumping","quick"]' });
});
