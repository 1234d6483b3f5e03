// Focus Mode in the real window: a whole 25-minute countdown runs on sped-up page timers,
// completes, and its session row lands in the database; the dashboard then counts it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchApp, makeHome, saveScreenshot } from "./lib/app.mjs";
import { replaceText, waitStill } from "./lib/ui.mjs";
import { queryDb } from "./lib/db.mjs";

let app;
const dirs = makeHome();
const sessions = () => queryDb(dirs.dbPath, "SELECT * FROM sessions ORDER BY started_at");

before(async () => {
  app = await launchApp({ dirs });
});
after(async () => {
  await app?.close();
});

const text = (css) => app.session.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [css]);

test("a full countdown completes at 00:01, stores a 25-minute pomodoro and chimes", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="nav-focus"]'));
  await session.waitFor(async () => (await text('[data-testid="focus-clock"]')) === "25:00", 5000, "the clock at 25:00");
  await saveScreenshot(session, "focus");
  // The countdown's one-second ticks run every 2 ms, and the chime's playing is counted.
  await session.execute(`
    const setInterval = window.setInterval.bind(window);
    window.setInterval = (fn, ms, ...rest) => setInterval(fn, ms === 1000 ? 2 : ms, ...rest);
    window.__chimes = 0;
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () { window.__chimes++; return play.call(this); };`);
  const started = Date.now();
  await session.click(await session.find('[data-testid="focus-main"]'));
  // Drawn without compositing, each of the 1,500 ticks is followed by its own paint.
  await session.waitFor(() => text('[data-testid="focus-complete"]'), 150000, "Session Complete!");
  assert.equal(await text('[data-testid="focus-clock"]'), "00:01");
  await session.waitFor(() => sessions().length === 1, 5000, "the session row");
  const [row] = sessions();
  assert.equal(row.type, "pomodoro");
  assert.equal(row.duration, 1500);
  assert.equal(row.completed, 1);
  assert.equal(Date.parse(row.ended_at) - Date.parse(row.started_at), 1_500_000);
  assert.ok(Math.abs(Date.parse(row.ended_at) - Date.now()) < 60_000 + (Date.now() - started));
  assert.equal(await session.execute("return window.__chimes"), 1);
  const body = await text("body");
  assert.match(body, /1Today/);
  assert.match(body, /1Total/);
  assert.match(body, /25mTracked/);
  assert.match(body, /Session 2/);
  // Let the ring's one-second transition finish before the picture.
  await waitStill(session);
  await saveScreenshot(session, "focus-complete");
});

test("Again sets the full length without starting; the dashboard shows the next session number", async () => {
  const { session } = app;
  await session.click(await session.findByText("Again", "button"));
  await session.waitFor(async () => (await text('[data-testid="focus-clock"]')) === "25:00", 3000, "the reset clock");
  // Not started: the main button offers no Pause (with 2 ms ticks a running clock would have moved).
  assert.ok(!(await text('[data-testid="focus-main"]')).includes("Pause"));
  assert.equal(await text('[data-testid="focus-clock"]'), "25:00");
  await session.click(await session.find('[data-testid="nav-dashboard"]'));
  await session.waitFor(async () => (await text('[data-testid="tile-Sessions"]')) === "2Sessions", 5000, "the Sessions tile");
});

test("a 1-minute countdown is stored as a 60 s pomodoro that started a minute before its end", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="open-settings"]'));
  const minutes = await session.find('input[aria-label="Focus Duration"]');
  await replaceText(session, minutes, "1");
  await session.click(await session.find('button[aria-label="Close settings"]'));
  await session.waitFor(async () => (await session.findAll('[role="dialog"]')).length === 0, 5000, "the settings to close");
  await session.click(await session.find('[data-testid="nav-focus"]'));
  await session.click(await session.find('[aria-label="Reset timer"]'));
  await session.waitFor(async () => (await text('[data-testid="focus-clock"]')) === "01:00", 5000, "the clock at 01:00");
  // The sped-up ticks of the first test still run on this page.
  await session.click(await session.find('[data-testid="focus-main"]'));
  await session.waitFor(() => text('[data-testid="focus-complete"]'), 20000, "Session Complete!");
  await session.waitFor(() => sessions().length === 2, 5000, "the second session row");
  const row = sessions()[1];
  assert.equal(row.type, "pomodoro");
  assert.equal(row.duration, 60);
  assert.equal(Date.parse(row.ended_at) - Date.parse(row.started_at), 60_000);
  // 1,500 s and 60 s: 26 whole minutes.
  await session.waitFor(async () => /26mTracked/.test(await text("body")), 5000, "26 minutes tracked");
});

test("a focus length of -3 completes as a session of no length, never one that ends before it starts", async () => {
  const { session } = app;
  await session.click(await session.find('[data-testid="open-settings"]'));
  // Typed "-" alone is no number, which puts the default back: the sign goes before the 3.
  const minutes = await session.find('input[aria-label="Focus Duration"]');
  await replaceText(session, minutes, "3");
  await session.type(minutes, "\uE011-");
  await session.waitFor(async () => (await session.attribute(minutes, "value")) === "-3", 5000, "the field to hold -3");
  await session.click(await session.find('button[aria-label="Close settings"]'));
  await session.waitFor(async () => (await session.findAll('[role="dialog"]')).length === 0, 5000, "the settings to close");
  await session.click(await session.find('[aria-label="Reset timer"]'));
  await session.waitFor(async () => (await text('[data-testid="focus-clock"]')) === "-3:00", 5000, "the clock at -3:00");
  await session.click(await session.find('[data-testid="focus-main"]'));
  await session.waitFor(() => sessions().length === 3, 20000, "the third session row");
  for (const row of sessions()) {
    assert.ok(row.duration >= 0, `duration ${row.duration}`);
    assert.ok(Date.parse(row.ended_at) >= Date.parse(row.started_at), `${row.started_at} to ${row.ended_at}`);
  }
  assert.equal(sessions().filter((r) => r.duration === 0).length, 1);
  await session.waitFor(async () => /26mTracked/.test(await text("body")), 5000, "still 26 minutes tracked");
});
