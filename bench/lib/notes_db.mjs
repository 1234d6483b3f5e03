// A notes database for the benches: the schema as the program makes it, filled with
// generated notes, and a wait for a note's title to be drawn.
import { launchApp, makeHome } from "../../tests/e2e/lib/app.mjs";
import { execDb, queryDb } from "../../tests/e2e/lib/db.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A database file with the schema in place: the program makes it on its first start.
export async function schemaOnlyDatabase() {
  const dirs = makeHome("qv-bench-schema-");
  const app = await launchApp({ dirs });
  const welcomed = () => {
    try {
      return queryDb(dirs.dbPath, "SELECT count(*) AS n FROM notes")[0].n === 1;
    } catch {
      return false;  // the file or its tables are still being made
    }
  };
  await app.session.waitFor(welcomed, 30000, "the first start's welcome note");
  await app.close();
  execDb(dirs.dbPath, "DELETE FROM notes; PRAGMA wal_checkpoint(TRUNCATE);");
  return dirs.dbPath;
}

export function fillNotes(dbPath, count) {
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

export async function whenShown(session, title, ms) {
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

