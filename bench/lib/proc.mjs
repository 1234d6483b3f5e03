// Process facts from /proc: start times and the memory of a process tree.
import fs from "node:fs";
import { execFileSync } from "node:child_process";

const CLK_TCK = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const bootTime = Number(/btime (\d+)/.exec(fs.readFileSync("/proc/stat", "utf8"))[1]);

/** Epoch milliseconds at which `pid` started (10 ms resolution). */
export function processStartMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (bootTime + Number(fields[19]) / CLK_TCK) * 1000;
}

export function childrenOf(pid) {
  try {
    return execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" }).trim().split("\n").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

export function descendants(pid) {
  const out = [];
  for (const c of childrenOf(pid)) out.push(c, ...descendants(c));
  return out;
}

export function commandName(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "?";
  }
}

/** RSS, PSS and private dirty memory in MB of the given processes, each and summed. */
export function memoryOf(pids) {
  const each = pids.map((pid) => {
    const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)?.[1] ?? 0);
    // Private_Dirty is the process's own written memory: unlike PSS it does not move when other
    // programs on the machine map the same libraries.
    return { pid, name: commandName(pid), rssMB: kb("Rss") / 1024, pssMB: kb("Pss") / 1024, dirtyMB: kb("Private_Dirty") / 1024 };
  });
  return {
    each,
    rssMB: each.reduce((a, e) => a + e.rssMB, 0),
    pssMB: each.reduce((a, e) => a + e.pssMB, 0),
    dirtyMB: each.reduce((a, e) => a + e.dirtyMB, 0),
  };
}

export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

/** The value `q` (0..1) of the way up the sorted values, the nearest rank (0.9: the 90th percentile). */
export function percentile(values, q) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
}
