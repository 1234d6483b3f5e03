// Memory while switching views with 10,000 notes: the process tree's PSS after start,
// then after every round of clicks through all views (one view every SWITCH_MS), as a
// ratio to the value after start. The default is a shortened run (MINUTES=3, a switch
// every 2 s); MINUTES=30 SWITCH_MS=20000 is the long one.
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { fillNotes, schemaOnlyDatabase, whenShown } from "./lib/notes_db.mjs";
import { childrenOf, descendants, memoryOf } from "./lib/proc.mjs";

const NOTES = Number(process.env.NOTES ?? 10000);
const MINUTES = Number(process.env.MINUTES ?? 3);
const SWITCH_MS = Number(process.env.SWITCH_MS ?? 2000);
const VIEWS = ["dashboard", "notes", "graph", "write", "search", "focus"];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const template = path.join(path.dirname(await schemaOnlyDatabase()), "memory.db");
fs.copyFileSync(path.join(path.dirname(template), "quorvane.db"), template);
fillNotes(template, NOTES);
const dirs = makeHome("qv-bench-memory-");
fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
fs.copyFileSync(template, dirs.dbPath);
const app = await launchApp({ dirs, waitForPage: false });
try {
  if (!(await whenShown(app.session, `Bench note ${String(NOTES).padStart(5, "0")}`, 120000))) throw new Error("notes never showed");
  const pid = childrenOf(app.driverPid).find(Boolean);
  const pss = () => memoryOf([pid, ...descendants(pid)]).pssMB;
  await sleep(3000);
  const start = pss();
  console.log(`view switching with ${NOTES} notes, a view every ${SWITCH_MS} ms for ${MINUTES} min`);
  console.log(`  tree PSS after start: ${start.toFixed(0)} MB`);
  const end = Date.now() + MINUTES * 60000;
  let last = start;
  for (let i = 0; Date.now() < end; i++) {
    await app.session.execute(`document.querySelector('[data-testid="nav-${VIEWS[i % VIEWS.length]}"]')?.click();`);
    await sleep(SWITCH_MS);
    if (i % VIEWS.length === VIEWS.length - 1) {
      last = pss();
      console.log(`  after ${((i + 1) * SWITCH_MS / 60000).toFixed(1)} min: ${last.toFixed(0)} MB = ${(last / start).toFixed(2)} x start`);
    }
  }
  console.log(`  end / start: ${last.toFixed(0)} MB / ${start.toFixed(0)} MB = ${(last / start).toFixed(2)}`);
} finally {
  await app.close();
  fs.rmSync(dirs.home, { recursive: true, force: true });
}
