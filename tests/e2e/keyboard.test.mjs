// The keyboard in the real window: each dialog takes the focus when it opens, keeps Tab and
// Shift+Tab inside and hands the focus back when it closes; Ctrl+K lands in the search field;
// a search drop-down row opens its note.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchFresh } from "./lib/fresh_app.mjs";
import { elementArg } from "./lib/webdriver.mjs";
import { buttonIn, pressChord, waitEditorFilled, waitGone, waitShown } from "./lib/ui.mjs";

const TAB = "\uE004";
const SHIFT = "\uE008";
const ENTER = "\uE007";
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

let app;

before(async () => {
  ({ app } = await launchFresh("qv-keyboard-"));
});
after(async () => {
  await app?.close();
});

/** Where the focus is: inside `dialog` or not, and a name for the element. */
function focusState(dialog) {
  return app.session.execute(
    `const el = document.activeElement;
     const box = document.querySelector(arguments[0]);
     return { inside: !!box && box.contains(el),
              name: el ? (el.getAttribute("aria-label") || el.textContent.trim() || el.tagName) : null,
              testid: el?.getAttribute("data-testid") ?? null };`,
    [dialog],
  );
}

const focusableCount = (dialog) =>
  app.session.execute(`return document.querySelector(arguments[0]).querySelectorAll(arguments[1]).length`, [dialog, FOCUSABLE]);

const tab = (shift) =>
  app.session.keys(
    shift
      ? [{ type: "keyDown", value: SHIFT }, { type: "keyDown", value: TAB }, { type: "keyUp", value: TAB }, { type: "keyUp", value: SHIFT }]
      : [{ type: "keyDown", value: TAB }, { type: "keyUp", value: TAB }],
  );

const pressEnter = () => app.session.keys([{ type: "keyDown", value: ENTER }, { type: "keyUp", value: ENTER }]);

/** Opens a dialog the keyboard way: focus on its opener, then Enter. Answers the opener. */
async function openByKeyboard(openerCss) {
  const opener = await app.session.waitFor(async () => (await app.session.findAll(openerCss))[0], 5000, openerCss);
  await app.session.execute("arguments[0].focus()", [elementArg(opener)]);
  await pressEnter();
  return opener;
}

const hasFocus = (el) => app.session.execute("return document.activeElement === arguments[0]", [elementArg(el)]);

const activeView = () => app.session.execute(`return document.querySelector('[data-testid^="view-"]')?.dataset.testid`);

/** Tab (or Shift+Tab) one full round and one step more: every stop is inside, and the round closes. */
async function assertCycle(dialog, shift) {
  const start = await focusState(dialog);
  const count = await focusableCount(dialog);
  assert.ok(count >= 2, `${dialog} has ${count} focusable elements`);
  const stops = [];
  for (let i = 0; i < count; i++) {
    await tab(shift);
    const now = await focusState(dialog);
    assert.ok(now.inside, `${shift ? "Shift+Tab" : "Tab"} ${i + 1} left ${dialog} for ${now.name}`);
    stops.push(now.name);
  }
  assert.equal(stops[stops.length - 1], start.name, `a full round comes back to ${start.name}: ${stops.join(" | ")}`);
}

const CASES = [
  {
    dialog: '[role="dialog"][aria-label="Quick Capture"]',
    opener: '[data-testid="open-capture"]',
    starts: "Capture text",
    enterCloses: false,
    close: async (dialog) => app.session.click(await buttonIn(app.session, dialog, "Cancel")),
  },
  {
    dialog: '[role="dialog"][aria-label="New Note"]',
    opener: '[data-testid="dashboard"] [data-testid="new-note"]',
    // No field takes the focus by itself here; Enter on Close closes it.
    starts: "Close",
    enterCloses: true,
    close: async (dialog) => app.session.click(await app.session.find(`${dialog} button[aria-label="Close"]`)),
  },
  {
    dialog: '[role="dialog"][aria-label="Settings"]',
    opener: '[data-testid="open-settings"]',
    // Enter on the start element acts inside the dialog: it closes it.
    starts: "Close settings",
    enterCloses: true,
    close: async (dialog) => app.session.click(await app.session.find(`${dialog} button[aria-label="Close settings"]`)),
  },
];

for (const { dialog, opener, starts, enterCloses, close } of CASES) {
  test(`${dialog}: the focus moves in, Tab and Shift+Tab stay inside, Enter never acts behind, the focus comes back`, async () => {
    const { session } = app;
    assert.equal(await activeView(), "view-dashboard");
    const openerEl = await openByKeyboard(opener);
    await waitShown(session, dialog);
    await session.waitFor(async () => (await focusState(dialog)).name === starts, 5000, `the focus on ${starts}`);
    await assertCycle(dialog, false);
    await assertCycle(dialog, true);
    // Enter where the round ended acts inside the dialog at most: nothing behind it moves.
    await pressEnter();
    assert.equal(await activeView(), "view-dashboard");
    assert.equal((await session.findAll('[role="dialog"]')).length <= 1, true);
    if (!enterCloses) await close(dialog);
    await waitGone(session, dialog);
    await session.waitFor(() => hasFocus(openerEl), 5000, `the focus back on ${opener}`);
  });
}

test("Ctrl+K shows the Search view with the focus in its field, but not while a dialog is open", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="open-capture"]'));
  await waitShown(session, '[role="dialog"][aria-label="Quick Capture"]');
  await pressChord(session, ["ctrl"], "k");
  assert.equal(await activeView(), "view-dashboard");
  await session.click(await buttonIn(session, '[role="dialog"][aria-label="Quick Capture"]', "Cancel"));
  await waitGone(session, '[role="dialog"][aria-label="Quick Capture"]');

  await session.click(await session.find('[data-testid="nav-notes"]'));
  await waitShown(session, '[data-testid="view-notes"]');
  await pressChord(session, ["ctrl"], "k");
  await waitShown(session, '[data-testid="view-search"]');
  await session.waitFor(
    () => session.execute(`return document.activeElement?.getAttribute("aria-label") === "Search your second brain"`),
    5000,
    "the focus in the search field",
  );
});

test("a click on a search drop-down row opens that note in the editor", async () => {
  const { session } = app;
  const field = await waitShown(session, 'input[aria-label="Search your second brain"]');
  await session.type(field, "welcome");
  const row = await waitShown(session, '[data-testid="search-result"]');
  await session.click(row);
  const dialog = '[role="dialog"][aria-label="Edit Note"]';
  await waitShown(session, dialog);
  const titleField = await waitEditorFilled(session, 'input[aria-label="Note title"]');
  const title = await session.execute(`return arguments[0].value`, [elementArg(titleField)]);
  assert.equal(title, "Welcome to Quorvane!");
  // A click lands where the button was measured: let the panel finish its entrance first.
  await session.waitFor(
    () => session.execute(`const t = getComputedStyle(document.querySelector(arguments[0])).transform;
                           return t === "none" || t === "matrix(1, 0, 0, 1, 0, 0)";`, [dialog]),
    5000,
    "the editor panel to come to rest",
  );
  await session.click(await session.find(`${dialog} button[aria-label="Close"]`));
  await waitGone(session, dialog);
});
