// Frames while typing in Quick Capture: the dialog open over the dashboard, text typed
// through the driver's real key input in chunks, and the gaps between the page's animation
// frames meanwhile (median and 90th percentile). The program's own choice for this display
// runs in turns with the same program with compositing forced on, one launch each per round.
import { waitShown, waitStill } from "../tests/e2e/lib/ui.mjs";
import { CONFIGS, ratio, renderingLine, runBench, withDashboard } from "./lib/rendering.mjs";
import { pollPage, resultOnWindow } from "./lib/page_poll.mjs";
import { median, percentile } from "./lib/proc.mjs";
import { inTurns } from "./lib/side_by_side.mjs";

const RUNS = Math.max(7, Number(process.env.RUNS ?? 7));
const TYPE_MS = Number(process.env.TYPE_MS ?? 4000);
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 120000);
const CHUNK = "typing a note ";
const AREA = '[role="dialog"][aria-label="Quick Capture"] textarea[aria-label="Capture text"]';

// Records the gap before every animation frame until asked to stop (or a minute has passed).
const RECORD = `window.__benchFrames = null; window.__benchStop = false;
  const gaps = [];
  let last = performance.now();
  const t0 = last;
  const step = (t) => {
    gaps.push(t - last);
    last = t;
    if (!window.__benchStop && t - t0 < 60000) requestAnimationFrame(step);
    else window.__benchFrames = { gaps, value: document.querySelector(arguments[0]).value.length };
  };
  requestAnimationFrame(step);`;

async function once(env) {
  return withDashboard(env, async (app) => {
    const { session } = app;
    await session.click(await session.find('[data-testid="open-capture"]'));
    const area = await waitShown(session, AREA, LIMIT_MS);
    await waitStill(session, LIMIT_MS);
    await session.execute(RECORD, [AREA]);
    let typed = 0;
    const end = Date.now() + TYPE_MS;
    do {
      await session.type(area, CHUNK);
      typed += CHUNK.length;
    } while (Date.now() < end);
    await pollPage(() => session.execute("window.__benchStop = true; return true;"), LIMIT_MS);
    const { gaps, value } = await resultOnWindow(session, "__benchFrames", LIMIT_MS, "the frames recorded while typing");
    if (value !== typed) throw new Error(`typed ${typed} characters but the text holds ${value}`);
    // The first gap runs from the recorder's start to its first frame.
    const frames = gaps.slice(1);
    if (!frames.length) throw new Error("no frame was drawn while typing");
    return { frames, typed, rendering: renderingLine(app) };
  }, "qv-bench-typing-");
}

await runBench("typing_frames", async () => {
  const runs = await inTurns(RUNS, { choice: () => once(CONFIGS.choice), forcedOn: () => once(CONFIGS.forcedOn) });
  const sum = (list) => {
    const all = list.flatMap((r) => r.frames);
    return { median: median(list.map((r) => median(r.frames))), p90: median(list.map((r) => percentile(r.frames, 0.9))),
      frames: all.length, typed: list.reduce((a, r) => a + r.typed, 0) };
  };
  const [a, b] = [sum(runs.choice), sum(runs.forcedOn)];
  console.log(`frames while typing in Quick Capture over the dashboard, ${RUNS} launches each, in turns; about ${TYPE_MS / 1000} s of typing a launch`);
  console.log(`  program's choice: ${runs.choice[0].rendering}`);
  console.log(`  forced on:        ${runs.forcedOn[0].rendering}`);
  const line = (name, s) => `  ${name} frame gap: median ${s.median.toFixed(1)} ms, 90th percentile ${s.p90.toFixed(1)} ms (${s.frames} frames, ${s.typed} characters typed)`;
  console.log(line("program's choice,      ", a));
  console.log(line("compositing forced on, ", b));
  console.log(`  ratio choice / forced on: median ${ratio(a.median, b.median)}, 90th percentile ${ratio(a.p90, b.p90)}`);
});
