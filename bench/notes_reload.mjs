// The 15 s reload with a full notes table, side by side with an empty one: both programs
// run at once, and over the same windows of 15 s (each holding one reload) the bench
// takes each process tree's CPU time and the longest gap between the page's animation
// frames (a main-thread task that long kept the page from drawing).
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { childrenOf, descendants, median } from "./lib/proc.mjs";
import { fillNotes, schemaOnlyDatabase, whenShown } from "./lib/notes_db.mjs";

const WINDOWS = Math.max(7, Number(process.env.RUNS ?? 7));
const SIZES = (process.env.NOTES ?? "10000,100000").split(",").map(Number);
const WINDOW_MS = 15000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function cpuMs(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(f[11]) + Number(f[12]);
    } catch {}
  }
  return ticks * 10;
}

const WATCH_FRAMES = `window.__benchGap = 0; let last = performance.now();
  const tick = (t) => { window.__benchGap = Math.max(window.__benchGap, t - last); last = t; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);`;
const TAKE_GAP = `const g = window.__benchGap; window.__benchGap = 0; return g;`;

async function start(templateDb, title) {
  const dirs = makeHome("qv-bench-reload-");
  fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
  fs.copyFileSync(templateDb, dirs.dbPath);
  const app = await launchApp({ dirs, waitForPage: false });
  if (!(await whenShown(app.session, title, 120000))) throw new Error(`"${title}" never showed`);
  const pid = childrenOf(app.driverPid).find(Boolean);
  await app.session.execute(WATCH_FRAMES);
  return { app, dirs, tree: () => [pid, ...descendants(pid)] };
}

const emptyDb = await schemaOnlyDatabase();
for (const notes of SIZES) {
  const fullDb = path.join(path.dirname(emptyDb), `full-${notes}.db`);
  fs.copyFileSync(emptyDb, fullDb);
  fillNotes(fullDb, notes);
  const runs = [await start(emptyDb, "Welcome to Quorvane!"), await start(fullDb, `Bench note ${String(notes).padStart(5, "0")}`)];
  try {
    const cpu = [[], []];
    const gaps = [[], []];
    for (const r of runs) await r.app.session.execute(TAKE_GAP);
    let before = runs.map((r) => cpuMs(r.tree()));
    for (let w = 0; w < WINDOWS; w++) {
      await sleep(WINDOW_MS);
      const now = runs.map((r) => cpuMs(r.tree()));
      for (let k = 0; k < 2; k++) {
        cpu[k].push(now[k] - before[k]);
        gaps[k].push(await runs[k].app.session.execute(TAKE_GAP));
      }
      before = now;
    }
    const [ce, cf] = cpu.map(median);
    console.log(`periodic reload with ${notes} notes beside an empty database, ${WINDOWS} windows of 15 s`);
    console.log(`  tree CPU per window, full / empty: ${cf.toFixed(0)} ms / ${ce.toFixed(0)} ms = ${(cf / Math.max(ce, 10)).toFixed(2)}`);
    console.log(`  longest frame gap, full: median ${median(gaps[1]).toFixed(0)} ms, worst ${Math.max(...gaps[1]).toFixed(0)} ms`);
    console.log(`  longest frame gap, empty: median ${median(gaps[0]).toFixed(0)} ms, worst ${Math.max(...gaps[0]).toFixed(0)} ms`);
  } finally {
    for (const r of runs) {
      await r.app.close();
      fs.rmSync(r.dirs.home, { recursive: true, force: true });
    }
  }
}
