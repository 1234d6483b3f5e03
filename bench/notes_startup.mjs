// Start-up with a full notes table: process start until the newest note's title is drawn
// on the start view, then the Notes view opened until its first cards are drawn, for a
// database holding 10,000 notes beside an empty one, and the resident memory of the
// process tree with the notes loaded.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { childrenOf, descendants, memoryOf, median, processStartMs } from "./lib/proc.mjs";
import { fillNotes, schemaOnlyDatabase, whenShown } from "./lib/notes_db.mjs";

const RUNS = Math.max(7, Number(process.env.RUNS ?? 7));
const NOTES = Number(process.env.NOTES ?? 10000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Answers the page time one frame after the Notes view shows its first cards.
async function whenCardsShown(session, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const t = await session.executeAsync(`const done = arguments[0];
      if (!document.querySelector('[data-testid="notes-view"] [data-testid="note-card"]')) return done(null);
      requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));`);
    if (t) return t;
    await sleep(5);
  }
  return null;
}

async function run(templateDb, newest, oldest) {
  const dirs = makeHome("qv-bench-run-");
  fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
  fs.copyFileSync(templateDb, dirs.dbPath);
  const app = await launchApp({ dirs, waitForPage: false });
  try {
    const appPid = childrenOf(app.driverPid).find(Boolean);
    const started = processStartMs(appPid);
    const first = await whenShown(app.session, newest, 60000);
    if (!first) throw new Error(`"${newest}" never showed`);
    let notesView = null;
    if (oldest) {
      const clicked = await app.session.execute(
        `document.querySelector('[data-testid="nav-notes"]').click(); return performance.timeOrigin + performance.now();`);
      const last = await whenCardsShown(app.session, 30000);
      if (last) notesView = last - clicked;
    }
    await sleep(2000);
    const mem = memoryOf([appPid, ...descendants(appPid)]);
    // The data path alone: the store's query through the page's bridge, rows turned into objects.
    const select = await app.session.executeAsync(`
      const done = arguments[0];
      const bridge = window.__QUORVANE__;
      bridge.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" }).then(async (db) => {
        const t0 = performance.now();
        const rows = await bridge.invoke("plugin:sql|select", { db, query: "SELECT * FROM notes ORDER BY created_at DESC", values: [] });
        done({ ms: performance.now() - t0, rows: rows.length });
      }, (e) => done({ ms: null, error: String(e) }));`);
    return { newest: first - started, notesView, select: select.ms, ...mem };
  } finally {
    await app.close();
    fs.rmSync(dirs.home, { recursive: true, force: true });
  }
}

const emptyDb = await schemaOnlyDatabase();
const fullDb = path.join(path.dirname(emptyDb), "full.db");
fs.copyFileSync(emptyDb, fullDb);
fillNotes(fullDb, NOTES);

const results = { empty: [], full: [] };
for (let i = 0; i < RUNS; i++) {
  results.empty.push(await run(emptyDb, "Welcome to Quorvane!", null));
  results.full.push(await run(fullDb, `Bench note ${String(NOTES).padStart(5, "0")}`, "Bench note 00001"));
}

const fmt = (n) => (n === null || Number.isNaN(n) ? "n/a" : n.toFixed(0));
const med = (list, key) => {
  const values = list.map((r) => r[key]).filter((v) => v !== null);
  return values.length ? median(values) : null;
};
const ratio = (a, b) => (a === null || b === null ? "n/a" : (a / b).toFixed(2));
const [empty, full] = [med(results.empty, "newest"), med(results.full, "newest")];
console.log(`notes start-up, medians of ${RUNS}, empty and full runs interleaved, ${NOTES} notes`);
console.log(`  process start -> newest note drawn, full / empty: ${fmt(full)} ms / ${fmt(empty)} ms = ${ratio(full, empty)}`);
console.log(`  ${NOTES} notes:    Notes view opened -> cards drawn:     ${fmt(med(results.full, "notesView"))} ms`);
console.log(`  ${NOTES} notes:    the notes query alone, through the bridge: ${fmt(med(results.full, "select"))} ms`);
const [pe, pf] = [med(results.empty, "pssMB"), med(results.full, "pssMB")];
console.log(`  process tree PSS, full / empty: ${fmt(pf)} MB / ${fmt(pe)} MB = ${ratio(pf, pe)}`);
for (const e of results.full.at(-1).each) console.log(`    ${e.name.padEnd(22)} ${fmt(e.pssMB)} MB PSS (${NOTES} notes)`);
