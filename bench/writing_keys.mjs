// How far the Writing Pad falls behind real typing: keys sent through the X server (xdotool) at
// KEY_MS a key, and the time from the last key sent until the page has taken the whole text and
// drawn the next frame. The note editor's text field, typed the same way in the same launch, is
// the baseline; the two run in turns, RUNS rounds, medians of each.
import { xClick, xdotool } from "../tests/e2e/lib/xpointer.mjs";
import { waitShown, waitStill } from "../tests/e2e/lib/ui.mjs";
import { CONFIGS, ratio, renderingLine, runBench, withDashboard } from "./lib/rendering.mjs";
import { median } from "./lib/proc.mjs";

const RUNS = Math.max(5, Number(process.env.RUNS ?? 7));
const KEY_MS = Number(process.env.KEY_MS ?? 30);
const TEXT = "a line of text typed at an even pace ";

// Notes the moment (on the wall clock) the field's text first holds `want` characters, after the
// frame that shows it.
const WATCH = `const [css, want] = arguments;
  window.__shownAt = null;
  const field = document.querySelector(css);
  const check = () => {
    if (field.value.length < want || window.__shownAt) return;
    requestAnimationFrame(() => { window.__shownAt = performance.timeOrigin + performance.now(); });
  };
  field.addEventListener("input", check);`;

async function typeAndWait(session, css) {
  const start = await session.execute(`return document.querySelector(arguments[0]).value.length`, [css]);
  await session.execute(WATCH, [css, start + TEXT.length]);
  await xdotool("type", "--delay", String(KEY_MS), TEXT);
  const lastKey = Date.now();
  const shownAt = await session.waitFor(() => session.execute("return window.__shownAt"), 60000, "the typed text");
  // Below 0 when the frame came before xdotool had ended after sending the last key.
  return shownAt - lastKey;
}

const PAD = 'textarea[aria-label="Writing"]';
const EDITOR = 'textarea[aria-label="Note content"]';

await runBench("writing_keys", async () => {
  await withDashboard(CONFIGS.choice, async (app) => {
    const { session } = app;
    const lags = { pad: [], editor: [] };
    const cases = {
      pad: async () => {
        await session.click(await session.find('[data-testid="nav-write"]'));
        await waitShown(session, PAD);
        await waitStill(session);
        await xClick(session, PAD);
        lags.pad.push(await typeAndWait(session, PAD));
        await session.click(await session.find('[data-testid="nav-dashboard"]'));
      },
      editor: async () => {
        await session.click(await session.find('[data-testid="dashboard"] [data-testid="new-note"]'));
        await waitShown(session, EDITOR);
        await waitStill(session);
        await xClick(session, EDITOR);
        lags.editor.push(await typeAndWait(session, EDITOR));
        await session.click(await session.find('[role="dialog"] button[aria-label="Close"]'));
        await session.waitFor(async () => (await session.findAll('[role="dialog"]')).length === 0, 20000, "the editor to close");
      },
    };
    for (let i = 0; i < RUNS; i++) for (const run of Object.values(cases)) await run();
    const [pad, editor] = [median(lags.pad), median(lags.editor)];
    console.log(`time from the last key to the frame showing the whole text, ${TEXT.length} keys at ${KEY_MS} ms, ${RUNS} rounds in turns`);
    console.log(`  ${renderingLine(app)}`);
    console.log(`  Writing Pad:  median ${pad.toFixed(0)} ms (${lags.pad.map((v) => v.toFixed(0)).join(", ")})`);
    console.log(`  note editor:  median ${editor.toFixed(0)} ms (${lags.editor.map((v) => v.toFixed(0)).join(", ")})`);
    console.log(`  pad less editor: ${(pad - editor).toFixed(0)} ms; ratio pad / editor: ${ratio(pad, editor)}`);
  }, "qv-bench-writing-");
});
