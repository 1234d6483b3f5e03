// Export of 10,000 notes through the page: the Settings dialog's "Export JSON" pressed
// until its message names the file. The baseline is the same press in another build of
// the program (QUORVANE_BASELINE_BUILD_DIR, e.g. one of the previous commit), run in
// turn with this one; without it, a bare export call made by page script with
// the notes already in hand, so the ratio shows what the dialog adds.
import fs from "node:fs";
import path from "node:path";
import { binaries, launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { fillNotes, schemaOnlyDatabase, whenShown } from "./lib/notes_db.mjs";
import { ratioLine, sideBySide } from "./lib/side_by_side.mjs";

const NOTES = Number(process.env.NOTES ?? 10000);
const RUNS = Math.max(7, Number(process.env.RUNS ?? 7));
const baselineBuild = process.env.QUORVANE_BASELINE_BUILD_DIR;

const PRESS = `const done = arguments[0];
  const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Export JSON");
  const message = () => document.querySelector('[data-testid="export-message"]')?.textContent ?? "";
  const t0 = performance.now();
  button.click();
  const poll = () => message().startsWith("Exported to ") ? done(performance.now() - t0) : setTimeout(poll, 1);
  setTimeout(poll, 1);`;

const HOST_ALONE = `const [notes, done] = arguments;
  const bridge = window.__QUORVANE__;
  const notesJson = JSON.stringify(notes);
  const t0 = performance.now();
  bridge.invoke("export_notes", { format: "json", notesJson }).then(() => done(performance.now() - t0), (e) => done(String(e)));`;

async function open(template, binary) {
  const dirs = makeHome("qv-bench-export-");
  fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
  fs.copyFileSync(template, dirs.dbPath);
  const saved = binaries.e2e;
  binaries.e2e = binary;
  const app = await launchApp({ dirs, waitForPage: false }).finally(() => (binaries.e2e = saved));
  if (!(await whenShown(app.session, `Bench note ${String(NOTES).padStart(5, "0")}`, 120000))) throw new Error("notes never showed");
  await app.session.execute(`document.querySelector('[data-testid="open-settings"]').click();`);
  await app.session.waitFor(async () => app.session.execute(
    `return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Export JSON")`), 30000, "the Export JSON button");
  return { app, dirs };
}

async function press(app) {
  const ms = await app.session.executeAsync(PRESS);
  if (typeof ms !== "number") throw new Error(`export failed: ${ms}`);
  return ms;
}

const template = path.join(path.dirname(await schemaOnlyDatabase()), "export.db");
fs.copyFileSync(path.join(path.dirname(template), "quorvane.db"), template);
fillNotes(template, NOTES);
const ours = await open(template, binaries.e2e);
const base = baselineBuild ? await open(template, path.join(baselineBuild, "tests", "quorvane-e2e")) : null;
try {
  const rows = baselineBuild ? null : await ours.app.session.executeAsync(`const done = arguments[0];
    const b = window.__QUORVANE__;
    b.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", query: "SELECT * FROM notes ORDER BY created_at DESC", values: [] })
      .then((r) => done(r.map((n) => ({ ...n, tags: JSON.parse(n.tags), entities: JSON.parse(n.entities), connections: JSON.parse(n.connections) }))));`);
  const m = await sideBySide(RUNS, {
    ours: () => press(ours.app),
    base: async () => {
      if (base) return press(base.app);
      const ms = await ours.app.session.executeAsync(HOST_ALONE, [rows]);
      if (typeof ms !== "number") throw new Error(`export failed: ${ms}`);
      return ms;
    },
  });
  console.log(`export of ${NOTES} notes as JSON through the page, medians of ${RUNS}, interleaved`);
  console.log(ratioLine(base ? "this build / baseline build" : "dialog press / a bare export call from page script", m.ours, m.base));
} finally {
  for (const r of [ours, base]) {
    if (!r) continue;
    await r.app.close();
    fs.rmSync(r.dirs.home, { recursive: true, force: true });
  }
}
