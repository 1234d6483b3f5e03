// 10,000 note rows through "plugin:sql|select" from the page, beside the
// sqlite3 shell reading the same rows from the same file as JSON.
import { execFileSync } from "node:child_process";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { median } from "./lib/proc.mjs";

const ROWS = 10000;
const RUNS = Number(process.env.RUNS ?? 7);
const QUERY = "SELECT * FROM notes ORDER BY created_at DESC";

const dirs = makeHome("qv-bench-sql-");
// First run: the page creates the database and its tables.
let app = await launchApp({ dirs });
await app.session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
await app.close();

const fill = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS})
  INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
  SELECT printf('note-%05d', i), printf('Note %d about things', i),
         printf('Body of note %d: %s', i, substr(hex(randomblob(200)), 1, 300)),
         '["alpha","beta","gamma"]', '["Ada"]', '["Note 1"]', 'A short summary.', 'text',
         strftime('%Y-%m-%dT%H:%M:%fZ', 'now', printf('-%d seconds', i)), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ''
  FROM n;`;
execFileSync("sqlite3", [dirs.dbPath, "DELETE FROM notes;" + fill]);

app = await launchApp({ dirs });
await app.session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
const pageTimes = [];
for (let i = 0; i < RUNS; i++) {
  const r = await app.session.executeAsync(
    `const [query, done] = arguments;
     const t0 = performance.now();
     window.__QUORVANE__.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", query, values: [] })
       .then((rows) => done({ ms: performance.now() - t0, n: rows.length }), (e) => done({ error: String(e) }));`,
    [QUERY],
  );
  if (r.error || r.n !== ROWS) throw new Error(`select failed: ${JSON.stringify(r)}`);
  pageTimes.push(r.ms);
}
await app.close();

const shellTimes = [];
for (let i = 0; i < RUNS; i++) {
  const t0 = performance.now();
  const out = execFileSync("sqlite3", ["-json", dirs.dbPath, QUERY], { maxBuffer: 1 << 28 });
  shellTimes.push(performance.now() - t0);
  if (JSON.parse(out).length !== ROWS) throw new Error("sqlite3 answered the wrong number of rows");
}

const page = median(pageTimes);
const shell = median(shellTimes);
console.log(`select of ${ROWS} note rows, median of ${RUNS}`);
console.log(`  page through plugin:sql|select: ${page.toFixed(1)} ms`);
console.log(`  sqlite3 -json (process included): ${shell.toFixed(1)} ms`);
console.log(`  ratio page / shell: ${(page / shell).toFixed(2)}`);
