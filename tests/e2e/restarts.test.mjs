// The page's frame across starts, beside the shell checks so both run at once: a configuration
// folder holding no database, and the theme with its settings file through restarts.
import { test, before } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { buttonIn, consoleLines, hasText, recordConsole, recordedToasts, waitGone, waitShown, waitStill, waitText } from "./lib/ui.mjs";

const dirs = makeHome("qv-restarts-");
const settingsFile = path.join(dirs.dataDir, "settings.json");
// Every program started here is closed by the harness when the file ends, also after a failure.
let app;
const start = async (options = {}) => (app = await launchApp({ dirs, ...options }));

before(() => start());

// The theme's classes; the rendering marker (drawn without compositing) is no theme.
const rootClasses = (session) =>
  session.execute("return [...document.documentElement.classList].filter((c) => c !== 'no-blur')");

test("a configuration folder holding a file that is no database: the failure shows, nothing is written over it", async () => {
  const other = makeHome("qv-shell-broken-");
  fs.mkdirSync(path.dirname(other.dbPath), { recursive: true });
  const junk = Buffer.from("these bytes are not a database, and must stay as they are\n".repeat(100));
  fs.writeFileSync(other.dbPath, junk);
  const broken = await launchApp({ dirs: other });
  const { session } = broken;
  await recordConsole(session);
  // The first load ran before the console was recorded; the periodic one logs again.
  await session.waitFor(
    async () => (await consoleLines(session)).some((l) => l.startsWith("error: Failed to load notes:")),
    17000,
    "the periodic load's failure",
  );
  assert.equal(await hasText(session, "Welcome to Quorvane!", '[data-testid="recent-note"] button'), false);
  // The failure shows as one, never as an empty collection.
  await waitText(session, "Could not load notes", 5000, '[data-testid="recent-failed"]');
  await waitText(session, "Could not load tasks", 5000, '[data-testid="tasks-failed"]');
  // Every failure line is drawn in the one error colour.
  const colours = await session.execute(
    "return ['recent-failed', 'tasks-failed'].map((t) => getComputedStyle(document.querySelector(`[data-testid=\"${t}\"]`)).color)",
  );
  assert.equal(colours[1], colours[0], "the tasks' failure line has the notes' failure colour");
  assert.equal(await hasText(session, "No notes yet"), false);
  assert.equal(await hasText(session, "Loading..."), false);
  await session.click(await session.find('[data-testid="nav-notes"]'));
  await waitText(session, "Could not load notes", 5000, '[data-testid="notes-failed"] p');
  // The first load's toast carries the database's own words.
  const toast = await session.waitFor(
    async () => (await recordedToasts(session)).find((t) => t.includes("file is not a database")),
    10000,
    "the error toast of the first load",
  );
  assert.match(toast, /file is not a database/);
  await broken.close();
  assert.ok(fs.readFileSync(other.dbPath).equals(junk), "the file is unchanged");
});

function settingsBytes(theme) {
  return [
    "{",
    '  "settings": {',
    '    "autoSummarize": true,',
    '    "autoTag": true,',
    '    "focusDuration": 25,',
    '    "hotkey": "Ctrl+Shift+C",',
    '    "language": "en",',
    '    "longBreakDuration": 15,',
    '    "longBreakInterval": 4,',
    '    "ollamaEndpoint": "http://127.0.0.1:11434",',
    '    "ollamaModel": "llama3.2",',
    '    "shortBreakDuration": 5,',
    `    "theme": "${theme}"`,
    "  }",
    "}",
  ].join("\n");
}

async function chooseTheme(session, label) {
  await session.click(await session.find('[data-testid="open-settings"]'));
  await waitShown(session, '[role="dialog"][aria-label="Settings"]');
  await session.click(await buttonIn(session, '[role="dialog"][aria-label="Settings"]', label));
  await session.click(await session.find('[aria-label="Close settings"]'));
  await waitGone(session, '[role="dialog"]');
}

test("the theme follows light and dark and survives a restart through settings.json", async () => {
  let { session } = app;
  await session.click(await session.find('[data-testid="nav-dashboard"]'));
  assert.deepEqual(await rootClasses(session), ["dark"]);
  await waitStill(session);
  await saveScreenshot(session, "shell-dashboard-dark");

  await chooseTheme(session, "Light");
  assert.ok((await rootClasses(session)).includes("light"));
  await waitStill(session);
  await saveScreenshot(session, "shell-dashboard-light");
  await app.close();
  assert.equal(fs.readFileSync(settingsFile, "utf8"), settingsBytes("light"));

  await start();
  session = app.session;
  await session.waitFor(async () => (await rootClasses(session)).includes("light"), 5000, "the stored light theme");
  await chooseTheme(session, "Dark");
  assert.equal((await rootClasses(session)).includes("light"), false);
  await app.close();
  assert.equal(fs.readFileSync(settingsFile, "utf8"), settingsBytes("dark"));
});

test("the theme system follows the desktop's colour-scheme preference at start", async () => {
  fs.writeFileSync(settingsFile, JSON.stringify({ settings: { theme: "system" } }));
  const gtkIni = path.join(dirs.home, ".config", "gtk-3.0", "settings.ini");
  const cases = [
    { desktop: "GTK_THEME=Adwaita:dark", env: { GTK_THEME: "Adwaita:dark" }, dark: true },
    { desktop: "GTK_THEME=Adwaita", env: { GTK_THEME: "Adwaita" }, dark: false },
    { desktop: "gtk-application-prefer-dark-theme=1", ini: "[Settings]\ngtk-application-prefer-dark-theme=1\n", dark: true },
    { desktop: "gtk-application-prefer-dark-theme=0", ini: "[Settings]\ngtk-application-prefer-dark-theme=0\n", dark: false },
  ];
  for (const c of cases) {
    if (c.ini) {
      fs.mkdirSync(path.dirname(gtkIni), { recursive: true });
      fs.writeFileSync(gtkIni, c.ini);
    } else {
      fs.rmSync(gtkIni, { force: true });
    }
    await start({ env: c.env ?? {} });
    const { session } = app;
    const prefersDark = await session.execute("return matchMedia('(prefers-color-scheme: dark)').matches");
    assert.equal(prefersDark, c.dark, `${c.desktop}: prefers-color-scheme`);
    await session.waitFor(
      async () => (await rootClasses(session)).includes("light") === !c.dark,
      5000,
      `${c.desktop}: the class light ${c.dark ? "absent" : "present"}`,
    );
    // Once the page has written its settings back it has applied them: the class stays as it is.
    await session.waitFor(() => fs.readFileSync(settingsFile, "utf8") === settingsBytes("system"), 0, `${c.desktop}: the settings written back`);
    assert.equal((await rootClasses(session)).includes("light"), !c.dark, c.desktop);
    await app.close();
  }
  fs.rmSync(gtkIni, { force: true });
  // The start-up merge filled the file up to every key, still holding "system".
  assert.equal(fs.readFileSync(settingsFile, "utf8"), settingsBytes("system"));
});
