// Timings taken side by side: the cases run in turn (A, B, A, B, ...) so that the
// shared machine's noise falls on each alike; each case's median of `runs`.
import { median } from "./proc.mjs";

/**
 * `cases` maps a name to an async function answering milliseconds (or measuring itself
 * when it answers nothing). Answers the median of each case by name.
 */
export async function sideBySide(runs, cases) {
  const timed = Object.fromEntries(Object.entries(cases).map(([name, run]) => [name, async () => {
    const t0 = performance.now();
    const ms = await run();
    return typeof ms === "number" ? ms : performance.now() - t0;
  }]));
  const times = await inTurns(runs, timed);
  return Object.fromEntries(Object.entries(times).map(([name, list]) => [name, median(list)]));
}

/** Runs the `cases` (name -> async function) in turn, `runs` rounds; answers each one's answers by name. */
export async function inTurns(runs, cases) {
  const answers = Object.fromEntries(Object.keys(cases).map((name) => [name, []]));
  for (let i = 0; i < runs; i++) {
    for (const [name, run] of Object.entries(cases)) answers[name].push(await run(i));
  }
  return answers;
}

/** "  label: 12.3 ms / 4.5 ms = 2.73" */
export function ratioLine(label, a, b) {
  return `  ${label}: ${a.toFixed(1)} ms / ${b.toFixed(1)} ms = ${(a / b).toFixed(2)}`;
}
