// Real pointer input through the X server (xdotool), for gestures that need the page's state
// checked between their steps, such as a held button moved onto a node and let go only once
// the page shows the node ready for it. Places are the page's client coordinates.
import { execFile } from "node:child_process";

/** Runs xdotool with `args`; answers what it printed, or fails with what it said. */
export const xdotool = (...args) =>
  new Promise((resolve, reject) =>
    execFile("xdotool", args, (err, out, stderr) => (err ? reject(new Error(stderr || err.message)) : resolve(out))));

/**
 * Finds where the page's client area lies on the screen: moves the pointer to a screen point
 * and reads where the page saw it. Answers { move, down, up } in client coordinates.
 */
export async function xPointer(session) {
  await session.execute(`window.__xSeen = null;
    addEventListener("mousemove", (e) => { window.__xSeen = { x: e.clientX, y: e.clientY }; }, { once: false });`);
  let origin = null;
  for (let tries = 0; !origin && tries < 50; tries++) {
    // Two points in turn, so each try is a real move.
    const at = 300 + (tries % 2) * 10;
    await xdotool("mousemove", "--sync", String(at), String(at));
    origin = await session.waitFor(async () => {
      const seen = await session.execute(`return window.__xSeen`);
      return seen && { x: at - seen.x, y: at - seen.y };
    }, 2000, "the page to see the pointer").catch(() => null);
  }
  if (!origin) throw new Error("the page never saw the X pointer");
  return {
    move: (x, y) => xdotool("mousemove", "--sync", String(Math.round(origin.x + x)), String(Math.round(origin.y + y))),
    down: () => xdotool("mousedown", "1"),
    up: () => xdotool("mouseup", "1"),
  };
}

/** A real left click at the centre of the first element matching `css` (which gets the X focus too). */
export async function xClick(session, css) {
  const box = await session.waitFor(() => session.execute(`const el = document.querySelector(arguments[0]);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`, [css]), 5000, `the element ${css}`);
  const pointer = await xPointer(session);
  await pointer.move(box.x, box.y);
  await pointer.down();
  await pointer.up();
  return pointer;
}
