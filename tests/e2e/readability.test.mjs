// Every view and dialog, in both themes, read off the real screen: each text against what lies
// under it (4.5:1, 3:1 from 18 px), each field and checkbox's edge against what lies around it
// (3:1), a visible ring on every element the Tab key reaches, and the fixed white with black text
// of the default and gradient buttons and the logo square in either theme.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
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

// What the page shows in the elements `arguments[0]` finds (the open dialog, or a view and the
// sidebar): each text run with its box, colour (its alpha times the opacity of the element and all
// above it) and size, and each field or checkbox with its box. Only what is on screen and not covered counts; disabled controls
// and what is faded out entirely are left out, as people do not read them.
const LOOK = `const scopes = [...document.querySelectorAll(arguments[0])];
  const seen = (el, r) => {
    if (r.width < 1 || r.height < 1 || r.right <= 0 || r.bottom <= 0 || r.left >= innerWidth || r.top >= innerHeight) return false;
    const hit = document.elementFromPoint(Math.min(innerWidth - 1, Math.max(0, r.left + r.width / 2)), Math.min(innerHeight - 1, Math.max(0, r.top + r.height / 2)));
    // What a scroll box clips away answers the box's own ancestors here; only what takes no pointer
    // itself may answer one when shown.
    return !!hit && (el.contains(hit) || (hit.contains(el) && getComputedStyle(el).pointerEvents === "none"));
  };
  const opacity = (el) => {
    let o = 1;
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
    return o;
  };
  const name = (el) => (el.getAttribute("aria-label") || el.textContent || el.tagName).trim().slice(0, 40);
  const box = (r) => ({ left: r.left, top: r.top, width: r.width, height: r.height });
  const texts = [];
  for (const scope of scopes) for (let walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT), node = walker.nextNode(); node; node = walker.nextNode()) {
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
  for (const el of scopes.flatMap((scope) => [...scope.querySelectorAll("input, textarea, select, [role='checkbox']")])) {
    if (el.disabled) continue;
    const r = el.getBoundingClientRect();
    if (seen(el, r)) edges.push({ what: name(el), box: box(r) });
  }
  return { texts, edges };`;

const SHOTS = path.join(process.env.QUORVANE_BUILD_DIR ?? "build", "e2e-shots");

/**
 * The screen as the X server has it, in page coordinates (the view's corner found by a marker),
 * also kept as build/e2e-shots/readability-NAME.png for people to look at.
 */
async function screen(session, name) {
  await session.execute(`const m = document.createElement("div");
    m.id = "__corner"; m.style.cssText = "position:fixed;left:0;top:0;width:4px;height:4px;background:#ff00ff;z-index:2147483647";
    document.body.appendChild(m);`);
  // A frame drawn since the marker came is on the screen once the marker is.
  const { png, shot, corner } = await session.waitFor(() => {
    const png = execFileSync("import", ["-window", "root", "png24:-"], { maxBuffer: 1 << 28 });
    const shot = decodePng(png);
    for (let y = 0; y < shot.height; y++) {
      for (let x = 0; x < shot.width; x++) {
        const [r, g, b] = shot.rgbAt(x, y);
        if (r > 250 && g < 5 && b > 250) return { png, shot, corner: { x, y } };
      }
    }
    return false;
  }, 0, "the corner marker on the screen");
  await session.execute(`document.getElementById("__corner")?.remove()`);
  fs.mkdirSync(SHOTS, { recursive: true });
  fs.writeFileSync(path.join(SHOTS, `readability-${name.replace(/[^a-z0-9x]+/gi, "-")}.png`), png);
  const { x: dx, y: dy } = corner;
  // The marker covers only the corner's 4 px, where nothing is measured.
  return { width: shot.width - dx, height: shot.height - dy, rgbAt: (x, y) => shot.rgbAt(x + dx, y + dy) };
}

/** Everything in `scope` that does not read well, as lines; empty when all does. */
async function unreadable(session, scope, where) {
  await waitStill(session);
  // Springs and scrolls move boxes without a web animation: what is measured is what stayed put
  // from before the screen was taken until after.
  const { texts, edges, shot } = await session.waitFor(async () => {
    const before = await session.execute(LOOK, [scope]);
    const shot = await screen(session, where);
    const after = await session.execute(LOOK, [scope]);
    return JSON.stringify(before) === JSON.stringify(after) && { ...after, shot };
  }, 0, `${where} to hold still`);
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

async function everyScreen(session, where) {
  const bad = [];
  for (const view of VIEWS) {
    await show(session, view);
    bad.push(...(await unreadable(session, `[data-testid="view-${view}"], aside[aria-label="Sidebar"]`, `${where} ${view}`)));
  }
  await show(session, "dashboard");

  await session.click(await session.find('[data-testid="open-capture"]'));
  await session.type(await waitShown(session, `${CAPTURE} textarea`), "Some text to keep");
  await session.execute(REFUSING_MICROPHONE);
  await session.click(await buttonIn(session, CAPTURE, "Voice"));
  await session.click(await session.find(`${CAPTURE} [aria-label="Start recording"]`));
  await waitShown(session, `${CAPTURE} [role="alert"]`);
  bad.push(...(await unreadable(session, CAPTURE, `${where} Quick Capture with its error line`)));
  await session.click(await buttonIn(session, CAPTURE, "Cancel"));
  await waitGone(session, CAPTURE);

  await session.click(await session.find('[data-testid="new-note"]'));
  const editor = '[role="dialog"][aria-label="New Note"]';
  await waitShown(session, editor);
  bad.push(...(await unreadable(session, editor, `${where} New Note`)));
  await session.click(await session.find(`${editor} [aria-label="Close"]`));
  await waitGone(session, editor);

  await session.click(await session.find('[data-testid="recent-note"] button'));
  const edit = '[role="dialog"][aria-label="Edit Note"]';
  await waitShown(session, edit);
  bad.push(...(await unreadable(session, edit, `${where} Edit Note`)));
  await session.click(await session.find(`${edit} [aria-label="Close"]`));
  await waitGone(session, edit);

  await session.click(await session.find('[data-testid="open-settings"]'));
  await waitShown(session, SETTINGS);
  // The sections scroll inside the dialog: looked at from the top, then from the bottom.
  bad.push(...(await unreadable(session, SETTINGS, `${where} Settings`)));
  await session.execute(`document.querySelector(arguments[0] + " .overflow-y-auto").scrollTop = 1e6`, [SETTINGS]);
  bad.push(...(await unreadable(session, SETTINGS, `${where} Settings, scrolled down`)));
  await session.click(await session.find(`${SETTINGS} [aria-label="Close settings"]`));
  await waitGone(session, SETTINGS);
  return bad;
}

// How the focused element is drawn, kept beside it; answers whether the Tab key came round again.
const TABBED = `const el = document.activeElement;
  if (!el || el === document.body) return false;
  if (window.__tabbed.some((t) => t.el === el)) return true;
  const s = getComputedStyle(el);
  // A transparent outline is how a ring is taken away, not a ring.
  const clear = s.outlineColor === "transparent" || s.outlineColor.split(" ").join("").endsWith(",0)");
  window.__tabbed.push({ el, outline: s.outlineStyle !== "none" && parseFloat(s.outlineWidth) > 0 && !clear, shadow: s.boxShadow });
  return false;`;

// The tabbed elements whose look did not change with the focus: no outline and the same shadow.
const RINGLESS = `document.activeElement?.blur();
  return window.__tabbed.filter((t) => t.el.isConnected && !t.outline && getComputedStyle(t.el).boxShadow === t.shadow)
    .map((t) => (t.el.getAttribute("aria-label") || t.el.textContent || t.el.tagName).trim().slice(0, 40));`;

test("one open task on the dashboard, so its checkbox is looked at too", async () => {
  const { session } = app;
  const field = await waitShown(session, '[data-testid="dashboard"] input[placeholder]');
  await session.type(field, "Water the plants\uE007");
  await waitShown(session, '[data-testid="task-open"] [role="checkbox"]');
});

for (const theme of ["dark", "light"]) {
  for (const [width, height] of [[1200, 800], [900, 600]]) {
    test(`in the ${theme} theme at ${width}x${height} every text and control edge reads well`, async () => {
      const { session } = app;
      await session.setWindowRect({ width, height });
      await session.waitFor(() => session.execute("return innerWidth === arguments[0]", [width]), 0, `the view ${width} wide`);
      await setTheme(session, theme);
      const bad = await everyScreen(session, `${theme} ${width}x${height}`);
      assert.equal(bad.length, 0, `${bad.length} not readable:\n${bad.join("\n")}`);
    });
  }

  test(`in the ${theme} theme the default and gradient buttons and the logo square are white with black text`, async () => {
    const { session } = app;
    await setTheme(session, theme);
    const fixed = [
      ["dashboard", '[data-testid="new-note"]'],
      ["dashboard", '[data-testid="open-capture"]'],
      ["dashboard", 'aside[aria-label="Sidebar"] .h-8.w-8'],
      ["notes", '[data-testid="view-notes"] button', "New Note"],
    ];
    const wrong = [];
    for (const [view, css, text] of fixed) {
      await show(session, view);
      await waitStill(session);
      const { box, ink } = await session.execute(`const [css, text] = arguments;
        const el = [...document.querySelectorAll(css)].find((e) => !text || e.textContent.trim() === text);
        const r = el.getBoundingClientRect();
        return { box: { left: r.left + 4, top: r.top + 2, width: r.width - 8, height: r.height - 4 },
                 ink: getComputedStyle(el.querySelector("span") ?? el).color };`, [css, text ?? ""]);
      const ground = commonColour(await screen(session, `${theme} fixed colours ${view}`), box);
      if (ground.join() !== "255,255,255" || ink !== "rgb(0, 0, 0)") wrong.push(`${view} ${css}: rgb(${ground}) behind ${ink}`);
    }
    assert.deepEqual(wrong, []);
  });

  test(`in the ${theme} theme every element the Tab key reaches shows a ring`, async () => {
    const { session } = app;
    const missing = [];
    const tabRound = async (where) => {
      await session.execute("window.__tabbed = [];");
      for (let i = 0; i < 80; i++) {
        await session.keys([{ type: "keyDown", value: TAB }, { type: "keyUp", value: TAB }]);
        if (await session.execute(TABBED)) break;
      }
      missing.push(...(await session.execute(RINGLESS)).map((what) => `${theme} ${where}: "${what}"`));
    };
    for (const view of VIEWS) {
      await show(session, view);
      await session.execute("document.activeElement?.blur()");
      await tabRound(view);
    }
    await show(session, "dashboard");
    for (const [open, dialog, close] of [
      ['[data-testid="open-capture"]', CAPTURE, "Close"],
      ['[data-testid="new-note"]', '[role="dialog"][aria-label="New Note"]', "Close"],
      ['[data-testid="open-settings"]', SETTINGS, "Close settings"],
    ]) {
      await session.click(await session.find(open));
      await waitShown(session, dialog);
      await tabRound(dialog);
      await session.click(await session.find(`${dialog} button[aria-label="${close}"]`));
      await waitGone(session, dialog);
    }
    assert.equal(missing.length, 0, `no ring on:\n${missing.join("\n")}`);
  });
}
