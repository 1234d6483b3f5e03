// Small page-level helpers shared by the shell, capture and editor checks.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { takeToast } from "./toasts.mjs";
import { elementArg } from "./webdriver.mjs";

export { pendingToasts, recordedToasts } from "./toasts.mjs";

export { sleep } from "./wait.mjs";

/** Waits until a toast reading `text` has shown (it may have gone again); answers its kind. */
export function waitToast(session, text, ms) {
  return takeToast(session, text, ms);
}

/** Waits until the page runs no finite animation or transition (before a picture meant for people). */
export async function waitStill(session, ms) {
  await session.waitFor(
    () => session.execute("return document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity)"),
    ms,
    "the page's animations to finish",
  );
}

export async function waitGone(session, css, ms) {
  await session.waitFor(async () => (await session.findAll(css)).length === 0, ms, `${css} to go away`);
}

export async function waitShown(session, css, ms) {
  return session.waitFor(async () => (await session.findAll(css))[0], ms, `${css} to show`);
}

/**
 * Waits until the note editor shows a stored note with its fields filled from it: the dialog is
 * drawn a moment before they are, and text typed into a field before then is overwritten.
 * Answers the element `field` finds inside the dialog.
 */
export async function waitEditorFilled(session, field = 'textarea[aria-label="Note content"]') {
  const dialog = '[role="dialog"][aria-label="Edit Note"]';
  await session.waitFor(
    () => session.execute(`return document.querySelector(arguments[0])?.value > ""`, [`${dialog} textarea[aria-label="Note content"]`]),
    undefined,
    "the editor's fields filled from the note",
  );
  return session.find(`${dialog} ${field}`);
}

/**
 * Replaces a field's text through real key presses: select all, then type over it (or delete it
 * when `text` is empty). The driver's own clear sets the value from a script, which a React field
 * does not hear as a change: its state keeps the old text and writes it back at the next render.
 * Typing over the selection, not deleting first, keeps a field that refills itself when emptied
 * from doing so. Waits until the field holds a non-empty `text`.
 */
export async function replaceText(session, el, text) {
  await session.click(el);
  const press = (key) => [{ type: "keyDown", value: key }, { type: "keyUp", value: key }];
  const selectAll = [{ type: "keyDown", value: "\uE009" }, ...press("a"), { type: "keyUp", value: "\uE009" }];
  await session.keys(text ? selectAll : [...selectAll, ...press("\uE003")]);
  if (!text) return;
  await session.type(el, text);
  await session.waitFor(
    () => session.execute("return arguments[0].value === arguments[1]", [elementArg(el), text]),
    undefined,
    `the field to hold ${JSON.stringify(text)}`,
  );
}

const TEXT_ELEMENTS = "button, h1, h2, h3, p, span, li";

/** The visible texts of the elements `css` finds. */
function visibleTexts(session, css = TEXT_ELEMENTS) {
  return session.execute(
    `return [...document.querySelectorAll(arguments[0])].filter((el) => el.offsetParent !== null).map((el) => el.textContent.trim());`,
    [css],
  );
}

/** Answers whether some element's visible text is exactly `text`. */
export async function hasText(session, text, css) {
  return (await visibleTexts(session, css)).includes(text);
}

/** Waits until some element's visible text is exactly `text`; a timeout says what was shown instead. */
export async function waitText(session, text, ms, css) {
  try {
    await session.waitFor(() => hasText(session, text, css), ms, `"${text}" on screen`);
  } catch (e) {
    const shown = await visibleTexts(session, css).catch(() => []);
    e.message += `; shown instead: ${JSON.stringify(shown.filter(Boolean).slice(0, 20))}`;
    throw e;
  }
}

/**
 * The button inside `scope` whose text is exactly `label` (waits for it to show). Read from the
 * page, not as WebDriver's rendered text: that is empty while a dialog fades in from opacity 0,
 * which on a busy machine can last long.
 */
export async function buttonIn(session, scope, label, ms) {
  return session.waitFor(
    () => session.elementFrom(
      `const [scope, label] = arguments;
       return [...document.querySelectorAll(scope + " button")]
         .find((b) => b.getClientRects().length > 0 && b.textContent.trim() === label) ?? null;`,
      [scope, label],
    ),
    ms,
    `a button "${label}" in ${scope}`,
  );
}

/**
 * Keeps the page's console lines (error and log) in `window.__consoleLines`, as text. A page
 * reload forgets them, so call it again after one.
 */
export async function recordConsole(session) {
  await session.execute(`
    if (window.__consoleLines) return;
    window.__consoleLines = [];
    const show = (v) => (v instanceof Error ? v.message : typeof v === "string" ? v : JSON.stringify(v));
    for (const level of ["error", "log"]) {
      const original = console[level].bind(console);
      console[level] = (...args) => {
        window.__consoleLines.push(level + ": " + args.map(show).join(" "));
        original(...args);
      };
    }`);
}

export function consoleLines(session) {
  return session.execute("return window.__consoleLines ?? []");
}

/** Sets the key value `key` with the given modifier keys held (W3C key actions). */
export async function pressChord(session, modifiers, key) {
  const names = { ctrl: "\uE009", shift: "\uE008", meta: "\uE03D" };
  const down = modifiers.map((m) => ({ type: "keyDown", value: names[m] }));
  const up = modifiers.map((m) => ({ type: "keyUp", value: names[m] })).reverse();
  await session.keys([...down, { type: "keyDown", value: key }, { type: "keyUp", value: key }, ...up]);
}

/**
 * Makes the database refuse writes: the file and its journal files become immutable, so even
 * root's open descriptors get EPERM. Answers a function that lifts it again.
 */
export function freezeDatabase(dbPath) {
  const files = [dbPath, dbPath + "-wal", dbPath + "-shm"].filter((f) => fs.existsSync(f));
  const dir = path.dirname(dbPath);
  execFileSync("chattr", ["+i", ...files, dir]);
  let lifted = false;
  return () => {
    if (lifted) return;
    lifted = true;
    execFileSync("chattr", ["-i", ...files, dir]);
  };
}
