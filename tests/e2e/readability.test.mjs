// Every view and dialog, in both themes, read off the real screen: each text against what lies
// under it (4.5:1, 3:1 from 18 px), each field and checkbox's edge against what lies around it
// (3:1), and a visible ring on every element the Tab key reaches.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { launchFresh } from "./lib/fresh_app.mjs";
import { decodePng } from "./lib/png.mjs";
import { commonColour, contrast, edgeContrast, EDGE_NEEDS, over, parseColour, textNeeds } from "./lib/contrast.mjs";
import { buttonIn, waitGone, waitShown, waitStill } from "./lib/ui.mjs";

const CAPTURE = '[role="dialog"][aria-label="Quick Capture"]';
const SETTINGS = '[role="dialog"][aria-label="Settings"]';
const TAB = "\uE004";
const VIEWS = ["dashboard", "notes", "write", "search", "focus", "graph"];

let app;

before(async () => {
  ({ app } = await launchFresh("qv-readability-"));
  await app.session.setWindowRect({ width: 1200, height: 800 });
});
after(async () => {
  await app?.close();
});

// What the page shows in `scope` (the open dialog, else the whole page): each text run with its
// box, colour (its alpha times the opacity of the element and all above it) and size, and each
// field or checkbox with its box. Only what is on screen and not covered counts; disabled controls
// and what is faded out entirely are left out, as people do not read them.
const LOOK = `const scope = document.querySelector(arguments[0]) ?? document.body;
  const seen = (el, r) => {
    if (r.width < 1 || r.height < 1 || r.right <= 0 || r.bottom <= 0 || r.left >= innerWidth || r.top >= innerHeight) return false;
    const hit = document.elementFromPoint(Math.min(innerWidth - 1, Math.max(0, r.left + r.width / 2)), Math.min(innerHeight - 1, Math.max(0, r.top + r.height / 2)));
    return !!hit && (el.contains(hit) || hit.contains(el));
  };
  const opacity = (el) => {
    let o = 1;
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
    return o;
  };
  const name = (el) => (el.getAttribute("aria-label") || el.textContent || el.tagName).trim().slice(0, 40);
  const box = (r) => ({ left: r.left, top: r.top, width: r.width, height: r.height });
  const texts = [];
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.data.trim()) continue;
    const el = node.parentElement;
    if (el.closest("[disabled], [aria-hidden='true'], svg, option")) continue;
    const style = getComputedStyle(el);
    if (style.visibility !== "visible") continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const r of range.getClientRects()) {
      if (!seen(el, r)) continue;
      const o = opacity(el);
      if (o < 0.05) continue;
      texts.push({ what: node.data.trim().slice(0, 40), colour: style.color, opacity: o, px: parseFloat(style.fontSize), box: box(r) });
    }
  }
  const edges = [];
  for (const el of scope.querySelectorAll("input, textarea, select, [role='checkbox']")) {
    if (el.disabled) continue;
    const r = el.getBoundingClientRect();
    if (seen(el, r)) edges.push({ what: name(el), box: box(r) });
  }
  return { texts, edges };`;

/** The screen as the X server has it, in page coordinates (the view's corner found by a marker). */
async function screen(session) {
  const at = await session.execute(`const m = document.createElement("div");
    m.id = "__corner"; m.style.cssText = "position:fixed;left:0;top:0;width:4px;height:4px;background:#ff00ff;z-index:2147483647";
    document.body.appendChild(m);
    return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));`);
  assert.ok(at);
  let shot = decodePng(execFileSync("import", ["-window", "root", "png24:-"], { maxBuffer: 1 << 28 }));
  await session.execute(`document.getElementById("__corner")?.remove()`);
  let corner = null;
  for (let y = 0; y < shot.height && !corner; y++) {
    for (let x = 0; x < shot.width; x++) {
      const [r, g, b] = shot.rgbAt(x, y);
      if (r > 250 && g < 5 && b > 250) { corner = { x, y }; break; }
    }
  }
  assert.ok(corner, "the corner marker on the screen");
  const { x: dx, y: dy } = corner;
  // The marker is gone from the page before anything is measured: its pixels are only at the corner.
  return { width: shot.width - dx, height: shot.height - dy, rgbAt: (x, y) => shot.rgbAt(x + dx, y + dy) };
}

/** Everything in `scope` that does not read well, as lines; empty when all does. */
async function unreadable(session, scope, where) {
  await waitStill(session);
  const { texts, edges } = await session.execute(LOOK, [scope]);
  const shot = await screen(session);
  const bad = [];
  for (const t of texts) {
    const under = commonColour(shot, t.box);
    if (!under) continue;
    const [r, g, b, a] = parseColour(t.colour);
    const ratio = contrast(over([r, g, b, a * t.opacity], under), under);
    if (ratio < textNeeds(t.px)) bad.push(`${where}: text "${t.what}" ${ratio.toFixed(2)}:1 (${t.colour} x ${t.opacity.toFixed(2)} on rgb(${under}))`);
  }
  for (const e of edges) {
    const ratio = edgeContrast(shot, e.box);
    if (ratio < EDGE_NEEDS) bad.push(`${where}: the edge of "${e.what}" ${ratio.toFixed(2)}:1`);
  }
  assert.ok(texts.length > 0, `${where}: some text was found`);
  return bad;
}

async function show(session, view) {
  await session.click(await session.find(`[data-testid="nav-${view}"]`));
  await waitShown(session, `[data-testid="view-${view}"]`);
}

async function setTheme(session, theme) {
  await session.click(await session.find('[data-testid="open-settings"]'));
  await session.click(await buttonIn(session, SETTINGS, theme === "light" ? "Light" : "Dark"));
  await session.waitFor(() => session.execute("return document.documentElement.classList.contains('light')").then((l) => l === (theme === "light")), 0, `the ${theme} theme`);
  await session.click(await session.find(`${SETTINGS} [aria-label="Close settings"]`));
  await waitGone(session, SETTINGS);
}

// A media stand-in that refuses the microphone, for the capture's error line.
const REFUSING_MICROPHONE = `Object.defineProperty(navigator, "mediaDevices", { configurable: true,
  value: { getUserMedia: () => Promise.reject(new DOMException("denied", "NotAllowedError")) } });`;

async function everyScreen(session, theme) {
  const bad = [];
  for (const view of VIEWS) {
    await show(session, view);
    bad.push(...(await unreadable(session, `[data-testid="view-${view}"]`, `${theme} ${view}`)));
  }
  await show(session, "dashboard");

  await session.click(await session.find('[data-testid="open-capture"]'));
  await session.type(await waitShown(session, `${CAPTURE} textarea`), "Some text to keep");
  await session.execute(REFUSING_MICROPHONE);
  await session.click(await buttonIn(session, CAPTURE, "Voice"));
  await session.click(await session.find(`${CAPTURE} [aria-label="Start recording"]`));
  await waitShown(session, `${CAPTURE} [role="alert"]`);
  bad.push(...(await unreadable(session, CAPTURE, `${theme} Quick Capture with its error line`)));
  await session.click(await buttonIn(session, CAPTURE, "Cancel"));
  await waitGone(session, CAPTURE);

  await session.click(await session.find('[data-testid="new-note"]'));
  const editor = '[role="dialog"][aria-label="New Note"]';
  await waitShown(session, editor);
  bad.push(...(await unreadable(session, editor, `${theme} New Note`)));
  await session.click(await session.find(`${editor} [aria-label="Close"]`));
  await waitGone(session, editor);

  await session.click(await session.find('[data-testid="recent-note"] button'));
  const edit = '[role="dialog"][aria-label="Edit Note"]';
  await waitShown(session, edit);
  bad.push(...(await unreadable(session, edit, `${theme} Edit Note`)));
  await session.click(await session.find(`${edit} [aria-label="Close"]`));
  await waitGone(session, edit);

  await session.click(await session.find('[data-testid="open-settings"]'));
  await waitShown(session, SETTINGS);
  // The sections scroll inside the dialog: looked at from the top, then from the bottom.
  bad.push(...(await unreadable(session, SETTINGS, `${theme} Settings`)));
  await session.execute(`document.querySelector(arguments[0] + " .overflow-y-auto").scrollTop = 1e6`, [SETTINGS]);
  bad.push(...(await unreadable(session, SETTINGS, `${theme} Settings, scrolled down`)));
  await session.click(await session.find(`${SETTINGS} [aria-label="Close settings"]`));
  await waitGone(session, SETTINGS);
  return bad;
}

// How the focused element is drawn, kept beside it; answers whether the Tab key came round again.
const TABBED = `const el = document.activeElement;
  if (!el || el === document.body) return false;
  if (window.__tabbed.some((t) => t.el === el)) return true;
  const s = getComputedStyle(el);
  window.__tabbed.push({ el, outline: s.outlineStyle !== "none" && parseFloat(s.outlineWidth) > 0, shadow: s.boxShadow });
  return false;`;

// The tabbed elements whose look did not change with the focus: no outline and the same shadow.
const RINGLESS = `document.activeElement?.blur();
  return window.__tabbed.filter((t) => t.el.isConnected && !t.outline && getComputedStyle(t.el).boxShadow === t.shadow)
    .map((t) => (t.el.getAttribute("aria-label") || t.el.textContent || t.el.tagName).trim().slice(0, 40));`;

test("one open task on the dashboard, so its checkbox is looked at too", async () => {
  const { session } = app;
  const field = await waitShown(session, '[data-testid="dashboard"] input[placeholder]');
  await session.type(field, "Water the plants\n");
  await waitShown(session, '[data-testid="task-open"] [role="checkbox"]');
});

for (const theme of ["dark", "light"]) {
  test(`in the ${theme} theme every text and control edge reads well`, async () => {
    const { session } = app;
    await setTheme(session, theme);
    const bad = await everyScreen(session, theme);
    assert.deepEqual(bad, []);
  });

  test(`in the ${theme} theme every element the Tab key reaches shows a ring`, async () => {
    const { session } = app;
    const missing = [];
    for (const view of ["dashboard", "notes", "write", "focus"]) {
      await show(session, view);
      await session.execute("document.activeElement?.blur(); window.__tabbed = [];");
      for (let i = 0; i < 60; i++) {
        await session.keys([{ type: "keyDown", value: TAB }, { type: "keyUp", value: TAB }]);
        const again = await session.execute(TABBED);
        if (again) break;
      }
      missing.push(...(await session.execute(RINGLESS)).map((what) => `${theme} ${view}: "${what}"`));
    }
    assert.deepEqual(missing, []);
  });
}
