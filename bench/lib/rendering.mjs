// The two configurations the display benches compare, one launch of the program in each,
// and a bench's ending: a failure is one clear line and a non-zero exit.
import { launchApp, makeHome } from "../../tests/e2e/lib/app.mjs";
import { pollPage } from "./page_poll.mjs";

/** The program's own choice for this display, and the same program with compositing forced on. */
export const CONFIGS = {
  choice: {},
  forcedOn: { QUORVANE_E2E_COMPOSITING: "on" },
};

/** The choice the program said on standard error at start ("rendering: ..."), or "?". */
export function renderingLine(app) {
  return /^rendering: .*$/m.exec(app.logs())?.[0] ?? "rendering: ? (the program's line was not seen)";
}

/**
 * Starts the program in a fresh home with `env`, waits for the dashboard's first note and
 * runs `fn(app)`; the program is closed afterwards whatever happens.
 */
export async function withDashboard(env, fn, prefix = "qv-bench-display-") {
  const app = await launchApp({ dirs: makeHome(prefix), env });
  try {
    const shown = await pollPage(
      () => app.session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`), 120000);
    if (!shown) throw new Error("the dashboard never showed its first note within 120 s");
    return await fn(app);
  } finally {
    await app.close().catch(() => {});
  }
}

/** Runs the bench's `main`; on failure prints "FAILED: <name>: <reason>" and exits non-zero. */
export async function runBench(name, main) {
  try {
    await main();
  } catch (e) {
    console.log(`FAILED: ${name}: ${e?.message ?? e}`);
    process.exitCode = 1;
  }
}

/** "a / b = r", or "n/a" when the baseline is not a positive number. */
export function ratio(a, b) {
  return Number.isFinite(a) && Number.isFinite(b) && b > 0 ? (a / b).toFixed(2) : "n/a";
}
