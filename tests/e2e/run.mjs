// Runs the end-to-end files side by side, each with its own X display (so window lookups by
// title and keyboard focus never meet another file's program), and prints each file's report
// whole once it ends. Jobs: QUORVANE_E2E_JOBS, else half the cores this process may use (at least 2).
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const files = process.argv.slice(2).length
  ? process.argv.slice(2).map((f) => path.resolve(f))
  : fs.readdirSync(here).filter((f) => f.endsWith(".test.mjs")).map((f) => path.join(here, f));
// Longer files first, so no long one starts last and runs alone.
files.sort((a, b) => fs.statSync(b).size - fs.statSync(a).size);
// A file mostly waits (page timers, animations, restarts): measured, one keeps about half a core
// busy, so as many files as cores run at once (at least two).
// node's --test-timeout bounds each test and also the whole file: it only catches a hang.
// Each program draws in software and runs several threads of its own: with one file a core, beside
// the other steps, a page got a few frames a second and input tests timed out.
const jobs = Math.min(files.length, Number(process.env.QUORVANE_E2E_JOBS) || Math.max(2, Math.floor(os.availableParallelism() / 2)));

// Each file's process and each display lead their own process group; stopping the run stops
// every group, so no program, driver or display outlives it.
const groups = new Set();
function own(child) {
  groups.add(child.pid);
  child.on("exit", () => groups.delete(child.pid));
  return child;
}
for (const signal of ["SIGTERM", "SIGINT"]) {
  process.on(signal, () => {
    for (const pid of groups) {
      try {
        process.kill(-pid, "SIGKILL");
      } catch {}
    }
    process.exit(1);
  });
}

/** Starts an Xvfb on a display number it picks itself; answers { display, stop() }. */
function startDisplay() {
  return new Promise((resolve, reject) => {
    const server = own(spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"], {
      stdio: ["ignore", "ignore", "pipe", "pipe"],
      detached: true,
    }));
    let err = "";
    let number = "";
    server.stderr.on("data", (d) => (err += d));
    server.stdio[3].on("data", (d) => {
      number += d;
      if (number.includes("\n")) {
        const exited = new Promise((r) => server.on("exit", r));
        resolve({ display: `:${number.trim()}`, stop: () => (server.kill("SIGTERM"), exited) });
      }
    });
    server.on("exit", (code) => reject(new Error(`Xvfb ended (${code}) before naming its display: ${err}`)));
  });
}

async function runFile(file) {
  const started = Date.now();
  const x = await startDisplay();
  let output = "";
  const code = await new Promise((resolve) => {
    const child = own(spawn(process.execPath, ["--test", "--test-reporter=spec", "--test-timeout=1800000", file], {
      env: { ...process.env, DISPLAY: x.display },
      stdio: ["ignore", "pipe", "pipe"],
      detached: true,
    }));
    child.stdout.on("data", (d) => (output += d));
    child.stderr.on("data", (d) => (output += d));
    child.on("exit", (c, signal) => resolve(signal ? 1 : c));
  });
  await x.stop();
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  process.stdout.write(`\n== ${path.basename(file)}: ${code === 0 ? "passed" : "FAILED"} in ${seconds} s\n${output}`);
  return code === 0;
}

const queue = [...files];
const failed = [];
const t0 = Date.now();
console.log(`${files.length} end-to-end files, ${jobs} at a time`);
await Promise.all(Array.from({ length: jobs }, async () => {
  for (let file; (file = queue.shift()); ) if (!(await runFile(file))) failed.push(path.basename(file));
}));
const total = ((Date.now() - t0) / 1000).toFixed(1);
if (failed.length) {
  console.log(`\nend-to-end: ${failed.length} of ${files.length} files failed in ${total} s: ${failed.join(", ")}`);
  process.exit(1);
}
console.log(`\nend-to-end: all ${files.length} files passed in ${total} s`);
