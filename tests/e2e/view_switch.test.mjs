// The view area under quick sidebar clicks in the real window: real pointer clicks (xdotool)
// 20 to 300 ms apart, fifty at each pace, always end on the last view clicked.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome } from "./lib/app.mjs";
import { waitShown } from "./lib/ui.mjs";
import { xdotool } from "./lib/xpointer.mjs";

const VIEWS = ["dashboard", "notes", "write", "search", "focus", "graph"];
const CLICKS = 50;
// The exit lasts 0.15 s and ends at the latest on its 0.3 s grace timer; the last view clicked
// is then on show within 0.5 s.
const EXIT_END_MS = 300;
const SHOW_AFTER_EXIT_MS = 500;

let app;

before(async () => {
  app = await launchApp({ dirs: makeHome("qv-switch-") });
});
after(async () => {
  await app?.close();
});


/** Where the window's top left corner is on the screen (the web view fills the window). */
async function windowOrigin() {
  const [id] = (await xdotool("search", "--onlyvisible", "--name", "^Quorvane$")).trim().split("\n");
  const shell = await xdotool("getwindowgeometry", "--shell", id);
  const value = (key) => Number(shell.match(new RegExp(`^${key}=(\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y") };
}

// The page notes each sidebar click it hears and each view put into or taken out of the view area.
const PROBE = `
  if (!window.__switches) {
    const probe = (window.__switches = { clicks: [], added: [], removed: [] });
    document.addEventListener("click", (e) => {
      const nav = e.target.closest?.('[data-testid^="nav-"]');
      probe.clicks.push({ view: nav ? nav.dataset.testid.slice(4) : null, at: performance.now() });
    }, true);
    const views = (nodes) => [...nodes].map((n) => n.dataset?.testid).filter((id) => id?.startsWith("view-")).map((id) => id.slice(5));
    new MutationObserver((records) => {
      const at = performance.now();
      for (const r of records) {
        for (const view of views(r.addedNodes)) probe.added.push({ view, at });
        for (const view of views(r.removedNodes)) probe.removed.push({ view, at });
      }
    }).observe(document.querySelector("main"), { childList: true });
  }
  window.__switches.clicks = [];
  window.__switches.added = [];
  window.__switches.removed = [];`;

/** Fifty views, each different from the one before, in an order that is the same every run. */
function clickOrder(seed) {
  const order = [];
  let state = seed;
  let last = "dashboard";
  while (order.length < CLICKS) {
    state = (state * 1103515245 + 12345) % 2147483648;
    const view = VIEWS[state % VIEWS.length];
    if (view === last) continue;
    order.push(view);
    last = view;
  }
  return order;
}

async function switchQuickly(gapMs, seed) {
  const { session } = app;
  await waitShown(session, 'main > [data-testid="view-dashboard"]');
  await session.execute(PROBE);
  const origin = await windowOrigin();
  const centres = await session.execute(`return Object.fromEntries(arguments[0].map((v) => {
    const r = document.querySelector('[data-testid="nav-' + v + '"]').getBoundingClientRect();
    return [v, [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]];
  }))`, [VIEWS]);
  const order = clickOrder(seed);
  // One xdotool run sends them all, so the gaps are xdotool's own sleeps.
  const steps = order.flatMap((view) => [
    "mousemove", String(origin.x + centres[view][0]), String(origin.y + centres[view][1]), "click", "1", "sleep", String(gapMs / 1000),
  ]);
  await xdotool(...steps);
  const probe = await session.waitFor(async () => {
    const p = await session.execute("return window.__switches");
    return p.clicks.length >= CLICKS && p;
  }, 0, `the page to hear ${CLICKS} clicks`);
  assert.deepEqual(probe.clicks.map((c) => c.view), order, "every click landed on the sidebar entry meant");

  const last = order.at(-1);
  await session.waitFor(async () => (await session.execute(`
    const views = [...document.querySelectorAll('main > [data-testid^="view-"]')].map((v) => v.dataset.testid);
    return views.length === 1 && views[0] === arguments[0];`, [`view-${last}`])), 0, `${last} alone on show after the clicks ${gapMs} ms apart`);
  assert.equal(await session.execute(`return document.querySelector('[aria-current="page"]')?.dataset.testid`), `nav-${last}`);

  const { clicks, added, removed } = await session.execute("return window.__switches");
  const lastClick = clicks.at(-1).at;
  // Put on show after the last click, or on show since before it and never taken out.
  const put = added.filter((a) => a.view === last && a.at >= lastClick).at(-1);
  const stayed = !removed.some((r) => r.view === last && r.at >= lastClick);
  assert.ok(put || stayed, `${last} is on show after its click`);
  if (put) {
    const exitEnd = removed.filter((r) => r.at >= lastClick && r.at <= put.at).at(-1);
    assert.ok(exitEnd.at - lastClick <= 150 + EXIT_END_MS, `the exit ended ${exitEnd.at - lastClick} ms after the last click`);
    assert.ok(put.at - exitEnd.at <= SHOW_AFTER_EXIT_MS, `${last} came ${put.at - exitEnd.at} ms after the exit ended`);
  }

  // Back to the dashboard for the next pace.
  if (last !== "dashboard") await session.click(await session.find('[data-testid="nav-dashboard"]'));
}

for (const [i, gap] of [20, 50, 150, 300].entries()) {
  test(`fifty sidebar clicks ${gap} ms apart end on the last view clicked`, async () => {
    await switchQuickly(gap, 7 + i);
  });
}
