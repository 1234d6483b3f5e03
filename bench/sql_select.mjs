// Note rows through "plugin:sql|select" from the page, side by side with the sqlite3
// shell reading the same rows from the same file as JSON (process start included), at
// 10,000 and 100,000 rows. "Fresh" runs follow a write by another process, so the host
// reads and encodes every row; "unchanged" runs ask again with nothing written between.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { ratioLine, sideBySide } from "./lib/side_by_side.mjs";

const SIZES = (process.env.ROWS ?? "10000,100000").split(",").map(Number);
const RUNS = Math.max(7, Number(process.env.RUNS ?? 7));
const QUERY = "SELECT * FROM notes ORDER BY created_at DESC";

const fill = (rows) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows})
  INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
  SELECT printf('note-%06d', i), printf('Note %d about things', i),
         printf('Body of note %d: %s', i, substr(hex(randomblob(200)), 1, 300)),
         '["alpha","beta","gamma"]', '["Ada"]', '["Note 1"]', 'A short summary.', 'text',
         strftime('%Y-%m-%dT%H:%M:%fZ', 'now', printf('-%d seconds', i)), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ''
  FROM n;`;

const PAGE_SELECT = `const [query, done] = arguments;
  const t0 = performance.now();
  window.__QUORVANE__.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", query, values: [] })
    .then((rows) => done({ ms: performance.now() - t0, n: rows.length }), (e) => done({ error: String(e) }));`;

async function measure(rows) {
  const dirs = makeHome("qv-bench-sql-");
  // First run: the page creates the database and its tables.
  let app = await launchApp({ dirs });
  await app.session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
  await app.close();
  execFileSync("sqlite3", [dirs.dbPath, "DELETE FROM notes;" + fill(rows)]);

  app = await launchApp({ dirs });
  try {
    await app.session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
    const page = async () => {
      const r = await app.session.executeAsync(PAGE_SELECT, [QUERY]);
      if (r.error || r.n !== rows) throw new Error(`select failed: ${JSON.stringify(r)}`);
      return r.ms;
    };
    // A write that changes the file but none of the rows: a write of the same value would be
    // no change to SQLite, and the host would rightly answer from what it kept.
    const touch = () => execFileSync("sqlite3", [dirs.dbPath, "CREATE TABLE IF NOT EXISTS bench_touch (n); INSERT INTO bench_touch VALUES (1)"]);
    await page();
    const m = await sideBySide(RUNS, {
      fresh: async () => {
        touch();
        return page();
      },
      shell: () => {
        const t0 = performance.now();
        const out = execFileSync("sqlite3", ["-json", dirs.dbPath, QUERY], { maxBuffer: 1 << 30 });
        const ms = performance.now() - t0;
        if (JSON.parse(out).length !== rows) throw new Error("sqlite3 answered the wrong number of rows");
        return ms;
      },
      unchanged: page,
    });
    console.log(`select of ${rows} note rows, medians of ${RUNS}, interleaved`);
    console.log(ratioLine("page (fresh read) / sqlite3 -json", m.fresh, m.shell));
    console.log(ratioLine("page (unchanged) / sqlite3 -json", m.unchanged, m.shell));
  } finally {
    await app.close();
    fs.rmSync(dirs.home, { recursive: true, force: true });
  }
}

for (const rows of SIZES) await measure(rows);
