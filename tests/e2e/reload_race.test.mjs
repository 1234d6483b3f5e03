// A capture whose insert answers only after a periodic reload has already read the new row:
// the note is listed once, in the real window.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchFresh } from "./lib/fresh_app.mjs";
import { queryDb } from "./lib/db.mjs";
import { buttonIn, waitGone, waitShown, waitToast } from "./lib/ui.mjs";

let app;
let dirs;

before(async () => {
  ({ app, dirs } = await launchFresh("qv-race-"));
});
after(async () => {
  await app?.close();
});

// The page's binding is frozen and keeps its own copies of the built-ins, so the hold sits where
// every answer still passes: the binding turns the page's argument object into JSON text, which
// asks that object for a toJSON member, and then chains the host's answer with one `then`. The
// first note insert's answer is held until a notes select sent after it has been answered and applied.
const HOLD_INSERT_UNTIL_NEXT_RELOAD = `
  const then = Promise.prototype.then;
  let statement = null;
  let release = null;
  window.__race = { held: false, released: false };
  Object.defineProperty(Object.prototype, "toJSON", {
    configurable: true,
    get() {
      if (typeof this.query === "string" && "db" in this) statement = this.query;
      return undefined;
    },
  });
  Promise.prototype.then = function (onValue, onError) {
    const query = statement;
    statement = null;
    if (query?.startsWith("INSERT INTO notes") && !window.__race.held) {
      window.__race.held = true;
      const held = then.call(this, (value) => new Promise((resolve) => { release = () => resolve(value); }));
      return then.call(held, onValue, onError);
    }
    if (query?.startsWith("SELECT * FROM notes") && release) {
      const go = release;
      release = null;
      const answered = then.call(this, onValue, onError);
      // After the reload's own continuation has put its rows in the list.
      then.call(answered, () => setTimeout(() => { window.__race.released = true; go(); }, 0));
      return answered;
    }
    return then.call(this, onValue, onError);
  };`;

test("a reload landing between the insert and the list update leaves the captured note once", async () => {
  const { session } = app;
  await session.execute(HOLD_INSERT_UNTIL_NEXT_RELOAD);
  await session.click(await session.find('[data-testid="open-capture"]'));
  const text = await waitShown(session, '[role="dialog"] textarea[aria-label="Capture text"]');
  await session.type(text, "Listed once whatever lands first");
  await session.click(await buttonIn(session, '[role="dialog"]', "Save"));
  await session.waitFor(() => session.execute("return window.__race.held"), 5000, "the insert to be held");
  // The periodic reload runs every 15 s.
  await session.waitFor(() => session.execute("return window.__race.released"), 40000, "a reload to read the new row first");
  await waitToast(session, "Note captured!");
  await waitGone(session, '[role="dialog"]');

  assert.equal(queryDb(dirs.dbPath, "SELECT id FROM notes").length, 2);
  const shown = await session.execute(`
    const rows = [...document.querySelectorAll('[data-testid="recent-note"] button')].map((b) => b.textContent);
    return { rows, line: document.querySelector('[data-testid="dashboard"] p').textContent };`);
  assert.deepEqual(shown.rows.filter((t) => t === "Listed once whatever lands first"), ["Listed once whatever lands first"]);
  assert.equal(shown.rows.length, 2, JSON.stringify(shown.rows));
  assert.match(shown.line, /^2 notes/);
});
