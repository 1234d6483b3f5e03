// Start-up with a full notes table: process start until the newest note's title is drawn
// on the start view, then the Notes view opened until its first cards are drawn, for a
// database holding 10,000 notes beside an empty one, and the resident memory of the
// process tree with the notes loaded.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { execDb, queryDb } from "../tests/e2e/lib/db.mjs";
import { childrenOf, descendants, memoryOf, median, processStartMs } from "./lib/proc.mjs";

const RUNS = Number(process.env.RUNS ?? 5);
const NOTES = Number(process.env.NOTES ?? 10000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A database file with the schema in place: the program makes it on its first start.
async function schemaOnlyDatabase() {
  const dirs = makeHome("qv-bench-schema-");
  const app = await launchApp({ dirs });
  await app.session.waitFor(() => fs.existsSync(dirs.dbPath) && queryDb(dirs.dbPath, "SELECT count(*) AS n FROM notes")[0].n === 1,
    10000, "the first start's welcome note");
  await app.close();
  execDb(dirs.dbPath, "DELETE FROM notes; PRAGMA wal_checkpoint(TRUNCATE);");
  return dirs.dbPath;
}

function fillNotes(dbPath, count) {
  const pad = "Some ordinary words of a note body, the kind a person types in passing. ";
  execDb(dbPath, `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
    INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
    SELECT printf('bench-%05d', i), printf('Bench note %05d', i), printf('Note %d. ', i) || '${pad.repeat(3)}',
           '["bench","topic' || (i % 20) || '"]', '["Entity' || (i % 50) || '"]', '["Related' || (i % 7) || '"]',
           'A one-sentence summary.', 'text',
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'),
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'), ''
    FROM n;
    PRAGMA wal_checkpoint(TRUNCATE);`);
}

// Answers the epoch time (page clock) one frame after an element showing `title` exists, or null.
const SHOWN = `
  const [title, done] = arguments;
  const hit = document.evaluate("//*[normalize-space(text())=" + JSON.stringify(title) + "]", document, null,
    XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
  if (!hit || !window.__QUORVANE__) return done(null);
  requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));`;

async function whenShown(session, title, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      const t = await session.executeAsync(SHOWN, [title]);
      if (t) return t;
    } catch {
      // The page may still be on its way in.
    }
    await sleep(5);
  }
  return null;
}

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
console.log(`notes start-up over ${RUNS} runs (median), ${NOTES} notes`);
console.log(`  empty database: process start -> welcome note drawn:  ${fmt(med(results.empty, "newest"))} ms`);
console.log(`  ${NOTES} notes:    process start -> newest title drawn:  ${fmt(med(results.full, "newest"))} ms`);
console.log(`  ${NOTES} notes:    Notes view opened -> cards drawn:     ${fmt(med(results.full, "notesView"))} ms`);
console.log(`  ${NOTES} notes:    the notes query alone, through the bridge: ${fmt(med(results.full, "select"))} ms`);
console.log(`  process tree RSS, empty / ${NOTES} notes: ${fmt(med(results.empty, "rssMB"))} / ${fmt(med(results.full, "rssMB"))} MB`);
console.log(`  process tree PSS, empty / ${NOTES} notes: ${fmt(med(results.empty, "pssMB"))} / ${fmt(med(results.full, "pssMB"))} MB`);
for (const e of results.full.at(-1).each) console.log(`    ${e.name.padEnd(22)} ${fmt(e.rssMB)} MB RSS (${NOTES} notes)`);
