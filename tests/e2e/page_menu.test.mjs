// The web view's own context menu under a real right click: no page history to go back in, so
// no Back, Forward, Stop or Reload; a text field keeps its editing menu.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { launchApp, makeHome } from "./lib/app.mjs";
import { xClick, xdotool } from "./lib/xpointer.mjs";

let app;
before(async () => {
  app = await launchApp({ dirs: makeHome("qv-page-menu-") });
});
after(async () => {
  await app?.close();
});

const run = (cmd, args) =>
  new Promise((resolve, reject) => execFile(cmd, args, (err, out) => (err ? reject(err) : resolve(out))));

/** The shown windows besides the main one: a menu is drawn in a window of its own. */
async function shownPopups() {
  const tree = await run("xwininfo", ["-root", "-children"]);
  const shown = [];
  for (const m of tree.matchAll(/^\s+(0x[0-9a-f]+) (.*?)\s+(\d+)x(\d+)[+-]/gm)) {
    const [, id, name, w, h] = m;
    // The program's own small helper windows and the main window are no menu.
    if (name.startsWith('"Quorvane"') || Number(w) <= 20 || Number(h) <= 20) continue;
    const info = await run("xwininfo", ["-id", id]).catch(() => "");
    if (/Map State: IsViewable/.test(info)) shown.push(`${id} ${w}x${h}`);
  }
  return shown;
}

async function rightClick(session, css) {
  await xClick(session, css);
  await session.execute(`window.__menus = 0; addEventListener("contextmenu", () => window.__menus++, { once: true });`);
  await xdotool("click", "3");
  await session.waitFor(() => session.execute("return window.__menus === 1"), 5000, "the page to hear the right click");
}

test("a right click outside any text field shows no menu: no navigation item, no Reload", async () => {
  const { session } = app;
  const pointer = await xClick(session, '[data-testid="nav-dashboard"]');
  await session.execute(`window.__menus = [];
    addEventListener("contextmenu", (e) => window.__menus.push(e.target.getAttribute?.("aria-label") ?? e.target.nodeName));`);
  // An empty spot of the page: the bottom left of the sidebar, below its buttons.
  const spot = await session.execute(`const r = document.querySelector("nav").getBoundingClientRect();
    return { x: r.left + 12, y: r.bottom - 60 };`);
  await pointer.move(spot.x, spot.y);
  await xdotool("click", "3");
  await session.waitFor(() => session.execute("return window.__menus.length === 1"), 5000, "the page to hear the right click");
  // A right click on the task field next: had the first one shown a menu, this click would only
  // have closed it, and the field would never hear it.
  const field = await session.execute(`const r = document.querySelector('input[aria-label="New task"]').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
  await pointer.move(field.x, field.y);
  await xdotool("click", "3");
  await session.waitFor(() => session.execute("return window.__menus.length === 2"), 5000, "the field to hear the second right click");
  assert.equal(await session.execute("return window.__menus[1]"), "New task");
  await session.waitFor(async () => (await shownPopups()).length === 1, 5000, "the field's own menu, the one shown");
  await xdotool("key", "Escape");
  await session.waitFor(async () => (await shownPopups()).length === 0, 5000, "the menu to close");
});

test("a right click in a text field holding text shows its editing menu, and Escape closes it", async () => {
  const { session } = app;
  await xClick(session, 'input[aria-label="New task"]');
  await xdotool("type", "--delay", "20", "menu");
  await rightClick(session, 'input[aria-label="New task"]');
  await session.waitFor(async () => (await shownPopups()).length === 1, 5000, "the field's menu");
  await xdotool("key", "Escape");
  await session.waitFor(async () => (await shownPopups()).length === 0, 5000, "the menu to close");
});
