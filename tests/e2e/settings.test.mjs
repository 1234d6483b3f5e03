// The Settings dialog in the real window: theme and model kept in settings.json, the connection
// test against the loopback AI stand-in, and an export file under the home folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { startAiStub } from "./lib/ai_stub.mjs";
import { replaceText } from "./lib/ui.mjs";

let app;
let ai;
const dirs = makeHome();
const settingsFile = path.join(dirs.dataDir, "settings.json");

before(async () => {
  ai = await startAiStub();
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  fs.writeFileSync(settingsFile, JSON.stringify({ settings: { ollamaEndpoint: ai.endpoint } }));
  app = await launchApp({ dirs });
});
after(async () => {
  await app?.close();
  await ai?.close();
});

const pageText = () => app.session.execute("return document.body.textContent");
const waitText = (text, ms = 8000) =>
  app.session.waitFor(async () => (await pageText()).includes(text), ms, `the text "${text}"`);
test("the dialog opens from the sidebar and the theme tile applies at once", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="open-settings"]'));
  await waitText("AI (Ollama)");
  await session.click(await session.findByText("Light", "button"));
  await session.waitFor(
    () => session.execute("return document.documentElement.classList.contains('light')"),
    3000,
    "the light theme",
  );
  await saveScreenshot(session, "settings-light");
  await session.click(await session.findByText("Dark", "button"));
  await session.waitFor(
    () => session.execute("return !document.documentElement.classList.contains('light')"),
    3000,
    "the dark theme",
  );
  await session.click(await session.findByText("Light", "button"));
});

test("Test Connection reaches the stand-in, and an emptied address reports Not found", async () => {
  const { session } = app;
  await session.click(await session.findByText("Test Connection", "button"));
  await waitText("Connected");
  assert.ok(ai.requests.some((r) => r.url === "/api/tags"), "the service was asked");
  const endpoint = await session.find('input[aria-label="Endpoint"]');
  await replaceText(session, endpoint, "");
  assert.equal(await session.attribute(endpoint, "value"), "");
  await session.click(await session.findByText("Test Connection", "button"));
  await waitText("Not found");
  await replaceText(session, endpoint, ai.endpoint);
  const model = await session.find('input[aria-label="Model"]');
  await replaceText(session, model, "mistral");
  const focus = await session.find('input[aria-label="Focus Duration"]');
  await replaceText(session, focus, "7");
  assert.equal(await session.attribute(focus, "value"), "7");
  // Emptying the field puts the default back at once.
  const shortBreak = await session.find('input[aria-label="Short Break"]');
  await replaceText(session, shortBreak, "");
  assert.equal(await session.execute(`return document.querySelector('input[aria-label="Short Break"]').value`), "5");
});

test("Export Markdown writes a file under QuorvaneExports and names it", async () => {
  const { session } = app;
  await session.click(await session.findByText("Export Markdown", "button"));
  await waitText("Exported to ");
  const message = await session.execute(`return document.querySelector('[data-testid="export-message"]').textContent`);
  const match = /^Exported to (.+) \((\d+\.\d) KB\)$/.exec(message);
  assert.ok(match, message);
  const file = match[1];
  assert.equal(path.dirname(file), path.join(dirs.home, "QuorvaneExports"));
  const size = fs.statSync(file).size;
  assert.equal(match[2], (size / 1024).toFixed(1));
  assert.match(fs.readFileSync(file, "utf8"), /Welcome to Quorvane!/);
  await saveScreenshot(session, "settings");
});

test("closing the dialog keeps the results; after the window closes settings.json holds the changes", async () => {
  const { session } = app;
  await session.click(await session.find('button[aria-label="Close settings"]'));
  await session.waitFor(async () => !(await pageText()).includes("AI (Ollama)"), 3000, "the dialog to close");
  await session.click(await session.find('[data-testid="open-settings"]'));
  await waitText("Not found");
  await waitText("Exported to ");
  await app.close();
  const stored = JSON.parse(fs.readFileSync(settingsFile, "utf8")).settings;
  assert.equal(stored.theme, "light");
  assert.equal(stored.ollamaModel, "mistral");
  assert.equal(stored.ollamaEndpoint, ai.endpoint);
  assert.equal(stored.focusDuration, 7);
  assert.equal(stored.hotkey, "Ctrl+Shift+C");
});
