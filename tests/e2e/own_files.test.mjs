// The files the program writes never destroy the user's own: a download takes the next free
// name, a save through a link to something other than a regular file fails and leaves both as
// they were, a replaced file keeps its mode, and a close cuts an export short without leaving
// its hidden copy behind.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { closeWindowNamed, launchApp, makeHome, running, saveScreenshot, waitUntil } from "./lib/app.mjs";
import { waitShown, waitStill, waitToast } from "./lib/ui.mjs";

const TEMPORARY = /^\..+\.tmp-[A-Za-z0-9]{6}$/;
// The toasts on screen, each with its text and opacity.
const TOASTS = `return [...document.querySelectorAll('[data-testid="toast"]')].map((t) => [t.textContent, getComputedStyle(t).opacity])`;

async function exportTwice(session) {
  await session.click(await session.find('[data-testid="nav-write"]'));
  const area = await waitShown(session, 'textarea[aria-label="Writing"]');
  await session.type(area, "Exported twice");
  for (let i = 0; i < 2; i++) await session.click(await session.findByText("Export MD", "button"));
}

/** One more export, its toast alone and fully shown, in a picture for each theme. */
async function shootToast(session, opening, name) {
  for (const theme of ["dark", "light"]) {
    await session.execute("document.documentElement.classList.toggle('light', arguments[0] === 'light')", [theme]);
    await session.waitFor(async () => (await session.execute(TOASTS)).length === 0, 0, "no toast");
    await session.click(await session.findByText("Export MD", "button"));
    await session.waitFor(async () => {
      const shown = await session.execute(TOASTS);
      return shown.length === 1 && shown[0][0].startsWith(opening) && shown[0][1] === "1";
    }, 0, "the toast shown alone");
    await waitStill(session);
    await saveScreenshot(session, `${name}-${theme}`);
  }
}

const fileText = (file) => (fs.existsSync(file) ? fs.readFileSync(file, "utf8") : null);

test("two exports from the Writing Pad land in the next free names; files already there keep their bytes", async () => {
  const dirs = makeHome("qv-own-files-");
  const downloads = path.join(dirs.home, "Downloads");
  fs.mkdirSync(path.join(dirs.home, ".config"), { recursive: true });
  fs.writeFileSync(path.join(dirs.home, ".config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  fs.mkdirSync(downloads);
  fs.writeFileSync(path.join(downloads, "writing.md"), "my own writing");
  fs.writeFileSync(path.join(downloads, "writing (1).md"), "an older export");
  const app = await launchApp({ dirs });
  const { session } = app;
  try {
    await exportTwice(session);
    const expected = "# Untitled\n\nExported twice";
    for (const name of ["writing (2).md", "writing (3).md"]) {
      const file = path.join(downloads, name);
      // The file is made empty first and filled by the web view: wait for its bytes.
      await session.waitFor(() => fileText(file) === expected, 0, `${name} with the text`);
      assert.equal(await waitToast(session, `Saved to ${file}`), "success");
    }
    assert.equal(fileText(path.join(downloads, "writing.md")), "my own writing");
    assert.equal(fileText(path.join(downloads, "writing (1).md")), "an older export");
    assert.deepEqual(fs.readdirSync(downloads).sort(), ["writing (1).md", "writing (2).md", "writing (3).md", "writing.md"]);

    // A name from the page with folder parts and a leading dot lands as a plain, visible name.
    await session.execute(`const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["sneaky"], { type: "text/plain" }));
      link.download = "../.evil/.profile";
      link.click();`);
    const plain = await session.waitFor(() => fs.readdirSync(downloads).find((n) => !n.startsWith("writing")), 0, "the plainly named download");
    assert.equal(plain, "profile");
    await session.waitFor(() => fileText(path.join(downloads, plain)) === "sneaky", 0, "its bytes");
    assert.deepEqual(fs.readdirSync(dirs.home).filter((n) => n.includes("evil")), []);

    await shootToast(session, "Saved to ", "download-toast");
  } finally {
    await app.close();
  }
});

test("without a download folder set, a download goes to the home folder, next to a file of its name", async () => {
  const dirs = makeHome("qv-own-files-home-");
  fs.writeFileSync(path.join(dirs.home, "writing.md"), "my own writing");
  const app = await launchApp({ dirs });
  try {
    await exportTwice(app.session);
    for (const name of ["writing (1).md", "writing (2).md"])
      await app.session.waitFor(() => fileText(path.join(dirs.home, name)) === "# Untitled\n\nExported twice", 0, name);
    assert.equal(fileText(path.join(dirs.home, "writing.md")), "my own writing");
  } finally {
    await app.close();
  }
});

test("a download that cannot be placed says why in a toast and leaves nothing behind", async () => {
  const dirs = makeHome("qv-own-files-failed-");
  fs.mkdirSync(path.join(dirs.home, ".config"), { recursive: true });
  // The download folder named is a file: no download can go into it.
  fs.writeFileSync(path.join(dirs.home, ".config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  fs.writeFileSync(path.join(dirs.home, "Downloads"), "not a folder");
  const app = await launchApp({ dirs });
  const { session } = app;
  try {
    await exportTwice(session);
    for (let i = 0; i < 2; i++)
      assert.equal(await waitToast(session, "Download failed: Not a directory (os error 20)"), "error");
    await shootToast(session, "Download failed: ", "download-failed-toast");
    assert.equal(fileText(path.join(dirs.home, "Downloads")), "not a folder");
    assert.deepEqual(fs.readdirSync(dirs.home).filter((n) => n.startsWith("writing")), []);
  } finally {
    await app.close();
  }
});

/**
 * Loads settings.json through the store, sets a key of its own (the page's settings are the
 * page's to write) and saves: answers the save's answer and the value the store then holds.
 */
async function saveSettings(session, value) {
  const rid = (await session.invoke("plugin:store|load", { path: "settings.json" })).value;
  assert.equal(typeof rid, "number");
  assert.equal((await session.invoke("plugin:store|set", { rid, key: "probe", value })).ok, true);
  const saved = await session.invoke("plugin:store|save", { rid });
  const kept = await session.invoke("plugin:store|get", { rid, key: "probe" });
  return { saved, kept: kept.value?.[0] };
}

test("a settings.json linked to a FIFO or a device node fails to save with the error; link and target stay", async () => {
  const dirs = makeHome("qv-own-files-special-");
  const special = path.join(dirs.home, "special");
  fs.mkdirSync(special);
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  const fifo = path.join(special, "fifo");
  execFileSync("mkfifo", [fifo]);
  const targets = [fifo];
  if (process.getuid() === 0) {
    const device = path.join(special, "null");
    execFileSync("mknod", [device, "c", "1", "3"]);
    targets.push(device);
  }
  const link = path.join(dirs.dataDir, "settings.json");
  fs.symlinkSync(fifo, link);
  const stat = (p) => {
    const s = fs.lstatSync(p);
    return { ino: s.ino, mode: s.mode, rdev: s.rdev, fifo: s.isFIFO(), device: s.isCharacterDevice() };
  };
  const before = Object.fromEntries(targets.map((t) => [t, stat(t)]));
  const app = await launchApp({ dirs });
  try {
    for (const target of targets) {
      fs.rmSync(link);
      fs.symlinkSync(target, link);
      const value = { theme: "light", target };
      const { saved, kept } = await saveSettings(app.session, value);
      assert.deepEqual(saved, { ok: false, error: `${target} is not a regular file` });
      assert.deepEqual(kept, value, "the store keeps its value in memory");
      assert.equal(fs.readlinkSync(link), target);
      assert.deepEqual(stat(target), before[target]);
    }
  } finally {
    await app.close();
  }
  // The write at exit failed the same way.
  assert.equal(fs.readlinkSync(link), targets.at(-1));
  for (const target of targets) assert.deepEqual(stat(target), before[target]);
  assert.deepEqual(fs.readdirSync(special).sort(), targets.map((t) => path.basename(t)).sort());
  assert.match(app.logs(), /Failed to save store .*is not a regular file/);
});

test("a 0600 settings.json is 0600 after a save and after the save at exit", async () => {
  const dirs = makeHome("qv-own-files-mode-");
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  const file = path.join(dirs.dataDir, "settings.json");
  fs.writeFileSync(file, JSON.stringify({ settings: { theme: "dark" } }));
  fs.chmodSync(file, 0o600);
  const app = await launchApp({ dirs });
  try {
    const { saved } = await saveSettings(app.session, { theme: "light" });
    assert.deepEqual(saved, { ok: true, value: null });
    assert.equal(fs.statSync(file).mode & 0o7777, 0o600);
    assert.deepEqual(JSON.parse(fs.readFileSync(file, "utf8")).probe, { theme: "light" });
  } finally {
    await app.close();
  }
  assert.equal(fs.statSync(file).mode & 0o7777, 0o600);
});

test("closing the window while a large export is written leaves no hidden copy", async () => {
  // A close lands inside the write most times; one that comes after the write ended is tried again.
  let cut = 0;
  for (let round = 0; round < 5 && cut === 0; round++) {
    const dirs = makeHome("qv-own-files-close-");
    const exports = path.join(dirs.home, "QuorvaneExports");
    const app = await launchApp({ dirs });
    // About 60 MB of notes, made in the page so they need not cross the driver.
    await app.session.execute(`
      const content = "x".repeat(1 << 20);
      const notes = Array.from({ length: 60 }, (_, i) => ({ id: String(i), title: "Note " + i, content,
        tags: [], entities: [], connections: [], summary: "", source: "text", created_at: "C", updated_at: "U" }));
      void window.__QUORVANE__.invoke("export_notes", { format: "markdown", notesJson: JSON.stringify(notes) });`);
    await waitUntil(() => fs.existsSync(exports) && fs.readdirSync(exports).some((n) => TEMPORARY.test(n)), 0, "the export's hidden copy", 2);
    await closeWindowNamed("Quorvane");
    await waitUntil(() => !running(app.programPid), 0, "the program to end after the close", 20);
    await app.close();
    const left = fs.readdirSync(exports);
    assert.deepEqual(left.filter((n) => TEMPORARY.test(n)), [], "no hidden copy is left");
    if (left.length === 0) cut++;
  }
  assert.ok(cut > 0, "a close landed inside the write");
});
