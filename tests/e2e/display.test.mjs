// The program on this machine's display: the rendering choice it says at start and tells the
// page, dialogs that let the next click through the moment they start closing, and screenshots
// of the glass dialogs in both themes and both configurations.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome, startProduct } from "./lib/app.mjs";
import { buttonIn, waitGone, waitShown } from "./lib/ui.mjs";

const launched = [];
after(async () => {
  for (const a of launched) await a.close();
});

async function launch(env = {}) {
  const app = await launchApp({ dirs: makeHome("qv-display-"), env });
  launched.push(app);
  await app.session.waitFor(
    () => app.session.execute(`return !!document.querySelector('[data-testid="recent-note"]')`),
    60000,
    "the welcome note on the dashboard",
  );
  return app;
}

const marked = (session) => session.execute("return document.documentElement.classList.contains('no-blur')");

test("says its rendering choice in one line at start, and the page is marked exactly when it draws without compositing", async () => {
  const product = startProduct({ dirs: makeHome("qv-display-product-") });
  try {
    const end = Date.now() + 20000;
    while (!/^rendering: .*\n/m.test(product.stderr()) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
    const lines = product.stderr().split("\n").filter((l) => l.startsWith("rendering: "));
    assert.equal(lines.length, 1, `one rendering line on standard error, got: ${product.stderr()}`);
    const direct = /without compositing$/.test(lines[0]);
    assert.ok(direct || /composites with GL$/.test(lines[0]), lines[0]);

    const app = await launch();
    assert.equal(await marked(app.session), direct, `page marker for "${lines[0]}"`);
  } finally {
    product.child.kill("SIGTERM");
    await product.exit;
  }
});

test("forced either way, the page marker follows the configuration", async () => {
  for (const [forced, expected] of [["on", false], ["off", true]]) {
    const app = await launch({ QUORVANE_E2E_COMPOSITING: forced });
    assert.equal(await marked(app.session), expected, `compositing ${forced}`);
    await app.close();
  }
});

// Clicks Cancel (or the close button) and at once asks what lies under the sidebar's Notes item.
const CLOSE_THEN_HIT = `const [dialog, label] = arguments;
  const button = [...document.querySelectorAll(dialog + " button")].find(
    (b) => b.textContent.trim() === label || b.getAttribute("aria-label") === label);
  const nav = document.querySelector('[data-testid="nav-notes"]');
  const box = nav.getBoundingClientRect();
  button.click();
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return { reached: nav.contains(hit), still: !!document.querySelector(dialog) };`;

test("a closing dialog lets the next click reach the page at once", async () => {
  const { session } = await launch();
  const dialogs = [
    { open: '[data-testid="open-capture"]', dialog: '[role="dialog"][aria-label="Quick Capture"]', close: "Cancel" },
    { open: '[data-testid="open-settings"]', dialog: '[role="dialog"][aria-label="Settings"]', close: "Close settings" },
  ];
  for (const { open, dialog, close } of dialogs) {
    await session.click(await session.find(open));
    await waitShown(session, dialog);
    const { reached } = await session.execute(CLOSE_THEN_HIT, [dialog, close]);
    assert.ok(reached, `right after closing ${dialog} the page under it takes the click`);
    // A real click through the driver, which refuses an element that something else covers.
    await session.click(await session.find('[data-testid="nav-notes"]'));
    await waitShown(session, '[data-testid="view-notes"]');
    await session.click(await session.find('[data-testid="nav-dashboard"]'));
    await waitShown(session, '[data-testid="view-dashboard"]');
    await waitGone(session, dialog);
  }
});

// What the display shows, taken from the X server: the driver's own screenshot of a
// composited page with a blurred dialog can take minutes on software GL.
function screenCapture(name) {
  const dir = path.join(process.env.QUORVANE_BUILD_DIR ?? "build", "e2e-shots");
  fs.mkdirSync(dir, { recursive: true });
  execFileSync("import", ["-window", "root", path.join(dir, `${name}.png`)]);
}

// Waits until the dialog's opening animation has ended and a frame has been drawn since.
async function waitDrawn(session, dialog) {
  await session.waitFor(
    () => session.executeAsync(`const [css, done] = arguments;
      const el = document.querySelector(css);
      const layer = el?.parentElement;
      if (!el || getComputedStyle(layer).opacity !== "1" || getComputedStyle(el).transform.replace(/matrix\\(1, 0, 0, 1, 0, 0\\)/, "none") !== "none")
        return done(false);
      requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`, [dialog]).catch(() => false),
    60000,
    `${dialog} to finish opening`,
  );
}

test("screenshots of Quick Capture over the dashboard and of Settings, both themes, both configurations", async () => {
  for (const forced of ["off", "on"]) {
    const { session } = await launch({ QUORVANE_E2E_COMPOSITING: forced });
    for (const theme of ["dark", "light"]) {
      await session.execute("document.documentElement.classList.toggle('light', arguments[0] === 'light')", [theme]);
      await session.click(await session.find('[data-testid="open-capture"]'));
      const text = await waitShown(session, '[role="dialog"][aria-label="Quick Capture"] textarea');
      await session.type(text, "Text typed into the dialog");
      await waitDrawn(session, '[role="dialog"][aria-label="Quick Capture"]');
      screenCapture(`capture-${theme}-compositing-${forced}`);
      await session.click(await buttonIn(session, '[role="dialog"][aria-label="Quick Capture"]', "Cancel"));
      await waitGone(session, '[role="dialog"][aria-label="Quick Capture"]');
      await session.click(await session.find('[data-testid="open-settings"]'));
      await waitShown(session, '[role="dialog"][aria-label="Settings"]');
      await waitDrawn(session, '[role="dialog"][aria-label="Settings"]');
      screenCapture(`settings-${theme}-compositing-${forced}`);
      await session.click(await session.find('button[aria-label="Close settings"]'));
      await waitGone(session, '[role="dialog"][aria-label="Settings"]');
    }
  }
});
