// Memory in the real window: what the page has left (a view switched away from, a closed dialog)
// is freed by the engine, so switching views for hours does not pile up element trees.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome } from "./lib/app.mjs";
import { waitGone, waitShown } from "./lib/ui.mjs";

let app;

before(async () => {
  app = await launchApp({ dirs: makeHome("qv-memory-") });
});
after(async () => {
  await app?.close();
});

// The page keeps a count of the elements it was asked to follow that the engine has freed.
const FOLLOW = `const el = document.querySelector(arguments[0]);
  window.__freed ??= { followed: 0, freed: 0 };
  window.__freedBy ??= new FinalizationRegistry(() => window.__freed.freed++);
  window.__freedBy.register(el, null);
  window.__freed.followed++;`;
// The engine collects when allocation asks it to: large buffers (never touched, so they cost no
// memory) count towards its next collection.
const COLLECT = "for (let i = 0; i < 8; i++) new ArrayBuffer(16 << 20);";
const ALLOCATE = `${COLLECT} return window.__freed;`;

/** Switches to the view through the sidebar and waits until it alone is on show. */
async function showView(view) {
  const { session } = app;
  await session.click(await session.find(`[data-testid="nav-${view}"]`));
  await waitShown(session, `main > [data-testid="view-${view}"]`);
  await session.waitFor(async () => (await session.findAll('main > [data-testid^="view-"]')).length === 1, 20000, `${view} alone on show`);
}

async function follow(css) {
  await app.session.execute(FOLLOW, [css]);
}

// A stray word on the machine stack can keep one element of the collection's choosing alive.
async function waitFreed(left, what) {
  return app.session.waitFor(
    async () => {
      const counts = await app.session.execute(ALLOCATE);
      return counts.freed >= left - 1 && counts;
    },
    60000,
    `the engine to free ${what}`,
  );
}

test("the views switched away from are freed", async () => {
  const round = ["write", "focus", "notes", "search", "dashboard"];
  let left = 0;
  for (const view of [...round, ...round]) {
    await showView(view);
    await follow(`main > [data-testid="view-${view}"]`);
    left++;
  }
  // The last view is still on show.
  const counts = await waitFreed(left - 1, `${left - 1} views left behind`);
  assert.ok(counts.freed <= left - 1, `the view on show was freed too: ${JSON.stringify(counts)}`);
});

// Every animation the page starts, followed without being held.
const WATCH_ANIMATIONS = `if (!window.__animations) {
    window.__animations = [];
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (...args) {
      const animation = animate.apply(this, args);
      window.__animations.push(new WeakRef(animation));
      return animation;
    };
  }`;
// The animations still alive whose element has left the page, once the engine has collected.
const LEFT_ANIMATIONS = `${COLLECT}
  const alive = window.__animations.map((w) => w.deref()).filter(Boolean);
  return { started: window.__animations.length, left: alive.filter((a) => !a.effect?.target?.isConnected).length };`;

// An element tree can outlive every script reference to it: an animation that still holds its
// element keeps the whole tree of the view it was in, though the view's own object is long freed.
test("the animations of views switched away from are let go, with the elements they animated", async () => {
  const { session } = app;
  await session.execute(WATCH_ANIMATIONS);
  for (let i = 0; i < 3; i++) {
    for (const view of ["notes", "dashboard"]) {
      await showView(view);
      await waitShown(session, `main > [data-testid="view-${view}"] ${view === "notes" ? '[data-testid="note-card"]' : '[data-testid="recent-note"]'}`);
    }
  }
  let counts;
  await session.waitFor(
    async () => {
      counts = await session.execute(LEFT_ANIMATIONS);
      return counts.started > 0 && counts.left <= 1;
    },
    60000,
    "the engine to let go of the animations of the views left behind",
  ).catch((e) => {
    throw new Error(`${e.message}; ${JSON.stringify(counts)}`);
  });
});

test("a closed settings dialog is freed", async () => {
  const { session } = app;
  const freedBefore = await session.execute("return window.__freed?.freed ?? 0");
  for (let i = 0; i < 4; i++) {
    await session.click(await session.find('[data-testid="open-settings"]'));
    await waitShown(session, '[data-testid="settings-backdrop"]');
    await follow('[data-testid="settings-backdrop"]');
    await session.click(await session.find('[aria-label="Close settings"]'));
    await waitGone(session, '[data-testid="settings-backdrop"]');
  }
  await session.waitFor(
    async () => (await session.execute(ALLOCATE)).freed - freedBefore >= 3,
    60000,
    "the engine to free the closed dialogs",
  );
});
