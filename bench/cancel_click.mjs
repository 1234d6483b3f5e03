// Time from closing a dialog until a click reaches the page behind it: Cancel on Quick
// Capture and the close button of Settings. The page notes when the close click arrives,
// then asks in a loop of tasks (not frames) what lies under the sidebar's Notes item, and
// hears the driver's real click on that item, retried until one gets there. Against the
// dialogs' 0.3 s exit animation and, in turns, the same program with compositing forced on.
import { sleep, waitGone, waitShown, waitStill } from "../tests/e2e/lib/ui.mjs";
import { CONFIGS, ratio, renderingLine, runBench, withDashboard } from "./lib/rendering.mjs";
import { resultOnWindow } from "./lib/page_poll.mjs";
import { median } from "./lib/proc.mjs";
import { inTurns } from "./lib/side_by_side.mjs";

const RUNS = Math.max(7, Number(process.env.RUNS ?? 7));
const REPEAT = Number(process.env.REPEAT ?? 2);
const LIMIT_MS = Number(process.env.LIMIT_MS ?? 120000);
const EXIT_ANIMATION_MS = 300;
const DIALOGS = [
  { name: "Quick Capture, Cancel", open: '[data-testid="open-capture"]', dialog: '[role="dialog"][aria-label="Quick Capture"]', close: "Cancel" },
  { name: "Settings, close button", open: '[data-testid="open-settings"]', dialog: '[role="dialog"][aria-label="Settings"]', close: "Close settings" },
];

// Page clock, from the close click's arrival: `first` when the first look runs, `hit` when
// the Notes item is what lies under its centre, `real` when a real click gets to it, `gone`
// when the dialog has left the page.
const WATCH = `const [dialogCss, close] = arguments;
  const nav = document.querySelector('[data-testid="nav-notes"]');
  const box = nav.getBoundingClientRect();
  const x = box.left + box.width / 2, y = box.top + box.height / 2;
  const found = {};
  let t0 = null;
  window.__benchReach = null;
  const channel = new MessageChannel();
  window.__benchReached = () => found.real !== undefined;
  const finish = () => { if (found.hit !== undefined && found.real !== undefined && found.gone !== undefined) window.__benchReach = found; };
  const check = () => {
    const t = performance.now() - t0;
    if (found.first === undefined) found.first = t;
    if (found.hit === undefined && nav.contains(document.elementFromPoint(x, y))) found.hit = t;
    if (found.gone === undefined && !document.querySelector(dialogCss)) found.gone = t;
    finish();
    if (window.__benchReach) return;
    if (t > 600000) window.__benchReach = { error: "nothing reached the Notes item within 10 min", ...found };
    // Once the point is the page's, the rest is looked at less often, to leave the page its time.
    else if (found.hit === undefined) channel.port2.postMessage(0);
    else setTimeout(check, 5);
  };
  channel.port1.onmessage = check;
  // Capture phase, before the page's own handler closes the dialog; the first look is the next
  // task, after that handler has run.
  const onClose = (e) => {
    const b = e.target.closest?.("button");
    if (!b || !(b.textContent.trim() === close || b.getAttribute("aria-label") === close)) return;
    t0 = performance.now();
    window.removeEventListener("click", onClose, true);
    channel.port2.postMessage(0);
  };
  window.addEventListener("click", onClose, true);
  // Heard first and kept from the page, so the view stays as it is for the next round.
  nav.addEventListener("click", (e) => {
    if (found.real === undefined && t0 !== null) { found.real = performance.now() - t0; finish(); }
    e.stopPropagation();
    e.preventDefault();
  }, true);`;

// The dialog's button named `close` by its text or its label.
const CLOSE_BUTTON = `const [dialog, close] = arguments;
  return [...document.querySelectorAll(dialog + " button")].find(
    (b) => b.getClientRects().length > 0 && (b.textContent.trim() === close || b.getAttribute("aria-label") === close)) ?? null;`;
const closeButton = (session, d) =>
  session.waitFor(() => session.elementFrom(CLOSE_BUTTON, [d.dialog, d.close]), LIMIT_MS, `the button "${d.close}" in ${d.dialog}`);

// What lies under the Notes item's centre, for the failure line.
const COVER = `const box = document.querySelector('[data-testid="nav-notes"]').getBoundingClientRect();
  const el = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return el ? el.outerHTML.slice(0, 160) : "nothing";`;

async function closeOnce(session, d) {
  await session.click(await session.find(d.open));
  await waitShown(session, d.dialog, LIMIT_MS);
  await waitStill(session, LIMIT_MS);
  await session.execute(WATCH, [d.dialog, d.close]);
  await session.click(await closeButton(session, d));
  // The driver refuses a click on an element something else covers: retried until it lands.
  const nav = await session.find('[data-testid="nav-notes"]');
  const reached = () => session.execute("return window.__benchReached?.() ?? false").catch(() => false);
  const end = Date.now() + LIMIT_MS;
  let refused = "";
  while (!(await reached())) {
    if (Date.now() > end) {
      const over = await session.execute(COVER).catch(() => "?");
      throw new Error(`after ${d.name} the Notes item took no real click within ${LIMIT_MS / 1000} s (${refused || "clicks went through elsewhere"}; under its centre: ${over})`);
    }
    await session.click(nav).catch((e) => (refused = e.message));
    await sleep(20);
  }
  const r = await resultOnWindow(session, "__benchReach", LIMIT_MS, `the page behind ${d.name}`);
  await waitGone(session, d.dialog, LIMIT_MS);
  return r;
}

async function once(env) {
  return withDashboard(env, async (app) => {
    // One driver click on the view already shown, with no dialog: the driver's own share of `real`.
    const here = await app.session.find('[data-testid="nav-dashboard"]');
    const t0 = performance.now();
    await app.session.click(here);
    const out = { rendering: renderingLine(app), driverClick: performance.now() - t0 };
    for (const d of DIALOGS) {
      out[d.name] = [];
      for (let i = 0; i < REPEAT; i++) out[d.name].push(await closeOnce(app.session, d));
    }
    return out;
  }, "qv-bench-cancel-");
}

await runBench("cancel_click", async () => {
  const runs = await inTurns(RUNS, { choice: () => once(CONFIGS.choice), forcedOn: () => once(CONFIGS.forcedOn) });
  const m = (list, dialog, key) => median(list.flatMap((r) => r[dialog].map((s) => s[key])));
  const ms = (v) => `${v.toFixed(v < 10 ? 2 : 0)} ms`;
  console.log(`from a dialog's close click until a click reaches the page behind it, ${RUNS} launches each in turns, ${REPEAT} closes of each dialog a launch`);
  console.log(`  program's choice: ${runs.choice[0].rendering}`);
  console.log(`  forced on:        ${runs.forcedOn[0].rendering}`);
  const clicks = (list) => median(list.map((r) => r.driverClick));
  console.log(`  one driver click with no dialog open: choice ${ms(clicks(runs.choice))}, forced on ${ms(clicks(runs.forcedOn))}`);
  for (const d of DIALOGS) {
    console.log(`  ${d.name} (medians; ratios to the ${EXIT_ANIMATION_MS} ms exit animation and choice / forced on):`);
    for (const [key, label] of [["first", "first look (next task)          "], ["hit", "page under the point is the page"], ["real", "a real click reaches the item   "], ["gone", "the dialog has left the page    "]]) {
      const [a, b] = [m(runs.choice, d.name, key), m(runs.forcedOn, d.name, key)];
      console.log(`    ${label}: choice ${ms(a)} (${ratio(a, EXIT_ANIMATION_MS)} x exit), forced on ${ms(b)} (${ratio(b, EXIT_ANIMATION_MS)} x exit), choice / forced on ${ratio(a, b)}`);
    }
  }
});
