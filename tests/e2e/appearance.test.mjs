// What the eye sees in the real window: the toast centred, both search glyphs painted over their
// fields, and a card with one very long word kept inside its grid.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchFresh } from "./lib/fresh_app.mjs";
import { decodePng } from "./lib/png.mjs";
import { buttonIn, waitGone, waitShown, waitToast } from "./lib/ui.mjs";
import { WAIT_FLOOR_MS } from "./lib/wait.mjs";

const DB = "sqlite:quorvane.db";
const INSERT =
  "INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at) " +
  "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
const LONG_WORD = "x".repeat(300);

let app;
// Composited on the software renderer, one frame with the glass surfaces' blur takes seconds on a
// busy machine (3.4 s seen beside a full test run), and a view switch waits for several: the
// waits that need frames allow more than the harness's usual floor.
const FRAMES_MS = 3 * WAIT_FLOOR_MS;

before(async () => {
  // Composited, where the fields' blur is drawn over what lies under them (the glyphs' fault);
  // without compositing, the driver's screenshot of the Notes view does not return here.
  ({ app } = await launchFresh("qv-appearance-", { QUORVANE_E2E_COMPOSITING: "on" }));
});
after(async () => {
  await app?.close();
});

/** Waits until the element's box stops moving (its animations are over); answers the box. */
async function restingBox(css, what) {
  let last = null;
  return app.session.waitFor(async () => {
    const box = await app.session.execute(
      `const el = document.querySelector(arguments[0]);
       if (!el) return null;
       const r = el.getBoundingClientRect();
       return { left: r.left, top: r.top, width: r.width, height: r.height, opacity: getComputedStyle(el).opacity };`,
      [css],
    );
    const still = box && last && box.opacity === "1" && ["left", "top", "width", "height"].every((k) => Math.abs(box[k] - last[k]) < 0.01);
    last = box;
    return still ? box : false;
  }, FRAMES_MS, `${what} to come to rest`);
}

/** The screenshot's pixels inside a box, as [r, g, b] triples. */
async function pixels(box) {
  const shot = decodePng(await app.session.screenshot());
  const out = [];
  for (let y = Math.max(0, Math.floor(box.top)); y < Math.min(shot.height, Math.ceil(box.top + box.height)); y++) {
    for (let x = Math.max(0, Math.floor(box.left)); x < Math.min(shot.width, Math.ceil(box.left + box.width)); x++) out.push(shot.rgbAt(x, y));
  }
  return out;
}

/** Waits until the glyph's own colour is painted somewhere inside its box (views fade in first). */
async function assertGlyphPainted(css, what) {
  await waitShown(app.session, css, FRAMES_MS);
  const colour = await app.session.execute(
    `return getComputedStyle(document.querySelector(arguments[0])).color.match(/\\d+(\\.\\d+)?/g).slice(0, 3).map(Number)`,
    [css],
  );
  const distance = ([r, g, b]) => Math.hypot(r - colour[0], g - colour[1], b - colour[2]);
  await app.session.waitFor(async () => {
    const box = await restingBox(css, what);
    const nearest = Math.min(...(await pixels(box)).map(distance));
    if (nearest < 40) return true;
    throw new Error(`the nearest pixel is ${nearest.toFixed(1)} away`);
  }, FRAMES_MS, `${what}: a pixel near rgb(${colour}) in its box`);
}

// The toast lives 2.5 s, less than a busy machine may take between two WebDriver calls, or to draw
// two frames: the page itself measures it, on a short timer (reading the box lays the page out, so
// no frame is needed), once two readings in a row agree.
const MEASURE_NEXT_TOAST = `
  window.__toastBox = null;
  let last = null;
  let still = 0;
  const step = () => {
    const el = document.querySelector('[data-testid="toast"]');
    if (el) {
      const r = el.getBoundingClientRect();
      // Only the vertical offset and the opacity animate: two readings with the same box suffice.
      const now = r.left + "," + r.width;
      still = now === last && r.width > 0 ? still + 1 : 0;
      last = now;
      if (still >= 1) {
        window.__toastBox = { centre: r.left + r.width / 2, middle: window.innerWidth / 2 };
        return;
      }
    }
    setTimeout(step, 10);
  };
  setTimeout(step, 10);`;

test("the toast's centre sits on the window's centre line", async () => {
  const { session } = app;
  await session.execute(MEASURE_NEXT_TOAST);
  await session.click(await session.find('[data-testid="open-capture"]'));
  const text = await waitShown(session, '[role="dialog"] textarea[aria-label="Capture text"]', FRAMES_MS);
  await session.type(text, "A thought for the toast");
  await session.click(await buttonIn(session, '[role="dialog"]', "Save"));
  await waitToast(session, "Note captured!");
  const { centre, middle } = await session.waitFor(() => session.execute("return window.__toastBox"), FRAMES_MS, "the toast at rest");
  assert.ok(Math.abs(centre - middle) <= 2, `toast centre ${centre}, window centre ${middle}`);
  await waitGone(session, '[data-testid="toast"]', FRAMES_MS);
});

test("the Notes view's search glyph and the Search box's glyph, focused, are painted over their fields", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-notes"]'));
  await assertGlyphPainted('[data-testid="notes-view"] .relative > svg', "the Notes view's glyph");
  await session.click(await session.find('[data-testid="nav-search"]'));
  const field = await waitShown(session, 'input[aria-label="Search your second brain"]', FRAMES_MS);
  await session.click(field);
  await session.waitFor(() => session.execute("return document.activeElement === arguments[0]", [{ "element-6066-11e4-a52e-4f735466cecf": field }]), 3000, "the focus in the search field");
  await assertGlyphPainted('[data-testid="search-box"] svg.lucide-search', "the focused Search box's glyph");
});

test("a card of one 300-character word stays inside the grid, its delete button inside the card", async () => {
  const { session } = app;
  const at = new Date(Date.now() + 60_000).toISOString();
  const r = await session.invoke("plugin:sql|execute", {
    db: DB, query: INSERT, values: ["long", LONG_WORD, LONG_WORD, "[]", "[]", "[]", LONG_WORD, "text", "", at, at],
  });
  assert.equal(r.ok, true, JSON.stringify(r));
  await session.refresh();
  await session.waitFor(() => session.execute("return !!document.querySelector('[data-testid=\"nav-notes\"]')"), 10000, "the page again");
  await session.click(await session.find('[data-testid="nav-notes"]'));
  await waitShown(session, '[data-testid="note-card"]', FRAMES_MS);
  const fit = await session.execute(`
    const card = [...document.querySelectorAll('[data-testid="note-card"]')].find((c) => c.textContent.includes("xxxx"));
    const scroller = document.querySelector('[data-testid="notes-view"] .overflow-y-auto');
    const c = card.getBoundingClientRect();
    const d = card.querySelector('[aria-label="Delete note"]').getBoundingClientRect();
    return { scrollWidth: scroller.scrollWidth, clientWidth: scroller.clientWidth,
             inside: d.left >= c.left && d.right <= c.right && d.top >= c.top && d.bottom <= c.bottom,
             cardRight: c.right, scrollerRight: scroller.getBoundingClientRect().right };`);
  assert.ok(fit.scrollWidth <= fit.clientWidth, `no sideways scroll: ${fit.scrollWidth} > ${fit.clientWidth}`);
  assert.ok(fit.cardRight <= fit.scrollerRight + 0.5, `the card ends inside the grid: ${fit.cardRight} > ${fit.scrollerRight}`);
  assert.ok(fit.inside, "the delete button inside the card");
});
