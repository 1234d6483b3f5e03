import { describe, expect, it, vi } from "vitest";
import { storeHarness } from "@/test/storeHarness";
import { buildCompletedSession, countStartedToday, sessionInsertValues, type FocusSession } from "./useFocusStore";

const harness = storeHarness(async () => (await import("./useFocusStore")).useFocusStore);

function localIso(y: number, m: number, d: number, h: number, min: number): string {
  return new Date(y, m - 1, d, h, min).toISOString();
}

function row(id: string, started_at: string): FocusSession {
  return { id, type: "pomodoro", duration: 1500, completed: 1, started_at, ended_at: started_at };
}

describe("pure parts", () => {
  it("a completed session is as long as its countdown, ends now and is written with completed 1", () => {
    const now = Date.UTC(2026, 2, 1, 12, 0, 0, 0);
    expect(buildCompletedSession(now, 60)).toMatchObject({
      type: "pomodoro", duration: 60, started_at: "2026-03-01T11:59:00.000Z", ended_at: "2026-03-01T12:00:00.000Z",
    });
    const s = buildCompletedSession(now, 1500);
    expect(s).toMatchObject({
      type: "pomodoro", duration: 1500, completed: true,
      started_at: "2026-03-01T11:35:00.000Z", ended_at: "2026-03-01T12:00:00.000Z",
    });
    expect(sessionInsertValues(s)).toEqual([s.id, "pomodoro", 1500, 1, s.started_at, s.ended_at]);
    expect(sessionInsertValues({ ...s, completed: false })[3]).toBe(0);
  });

  it.each([
    ["a negative length", -180, 0],
    ["no length", 0, 0],
    ["one second", 1, 1],
  ])("a countdown of %s is stored as the seconds counted, never ending before it starts", (_what, lengthS, stored) => {
    const now = Date.UTC(2026, 2, 1, 12, 0, 0, 0);
    const s = buildCompletedSession(now, lengthS);
    expect(s.duration).toBe(stored);
    expect(Date.parse(s.ended_at!) - Date.parse(s.started_at)).toBe(stored * 1000);
  });

  it.each([
    ["started earlier today", localIso(2026, 3, 1, 0, 5), 1],
    ["started late yesterday", localIso(2026, 2, 28, 23, 50), 0],
    ["started tomorrow", localIso(2026, 3, 2, 0, 0), 0],
    ["same date a year ago", localIso(2025, 3, 1, 12, 0), 0],
  ])("today's count: a session %s", (_what, start, expected) => {
    expect(countStartedToday([row("a", start)], new Date(2026, 2, 1, 15, 0))).toBe(expected);
  });
});

describe("useFocusStore", () => {
  it("starts with the initial values", async () => {
    const s = (await harness.fresh()).getState();
    expect([s.timerState, s.timeRemaining, s.currentSession, s.isFocusMode, s.ambientSound, s.totalToday, s.sessions]).toEqual([
      "idle", 1500, 1, false, null, 0, [],
    ]);
  });

  it("with nothing stored, loadSessions gives no sessions, 0 today and session 1", async () => {
    const store = await harness.fresh();
    await store.getState().loadSessions();
    expect(harness.native.callsOf("plugin:sql|select")[0].args).toEqual({
      db: "sqlite:quorvane.db", query: "SELECT * FROM sessions WHERE completed = 1 ORDER BY started_at DESC", values: [],
    });
    const { sessions, totalToday, currentSession } = store.getState();
    expect({ sessions, totalToday, currentSession }).toEqual({ sessions: [], totalToday: 0, currentSession: 1 });
  });

  it("36 stored sessions, 3 of them today, give 3 today and session 37", async () => {
    const now = new Date();
    const today = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 0, 1).toISOString();
    const old = new Date(now.getFullYear() - 1, 0, 1).toISOString();
    const rows = [...Array(3)].map((_, i) => row(`t${i}`, today)).concat([...Array(33)].map((_, i) => row(`o${i}`, old)));
    harness.native.on("plugin:sql|select", () => rows);
    const store = await harness.fresh();
    await store.getState().loadSessions();
    expect(store.getState().totalToday).toBe(3);
    expect(store.getState().currentSession).toBe(37);
    expect(store.getState().sessions.map((s) => s.id)).toEqual(rows.map((r) => r.id));
  });

  it("opens the database anew before every statement", async () => {
    const store = await harness.fresh();
    await store.getState().loadSessions();
    await store.getState().completeSession();
    await store.getState().loadSessions();
    expect(harness.native.calls.map((c) => c.cmd)).toEqual([
      "plugin:sql|load", "plugin:sql|select", "plugin:sql|load", "plugin:sql|execute", "plugin:sql|load", "plugin:sql|select",
    ]);
  });

  it("completeSession writes the six values, then advances the counters", async () => {
    const store = await harness.fresh();
    store.setState({ currentSession: 4, totalToday: 2, sessions: [row("old", "2026-01-01T00:00:00.000Z")] });
    await store.getState().completeSession();
    const insert = harness.native.callsOf("plugin:sql|execute")[0].args;
    expect(insert.query).toBe(
      "INSERT INTO sessions (id, type, duration, completed, started_at, ended_at) VALUES ($1, $2, $3, $4, $5, $6)",
    );
    const [id, type, duration, completed, started, ended] = insert.values as [string, string, number, number, string, string];
    expect([type, duration, completed]).toEqual(["pomodoro", 1500, 1]);
    expect(Date.parse(ended) - Date.parse(started)).toBe(1_500_000);
    const s = store.getState();
    expect([s.currentSession, s.totalToday]).toEqual([5, 3]);
    expect(s.sessions.map((x) => x.id)).toEqual([id, "old"]);
    expect(s.sessions[0].completed).toBe(true);
  });

  it("a session completed while the database cannot be written counts in memory only", async () => {
    harness.native.on("plugin:sql|execute", () => {
      throw "attempt to write a readonly database";
    });
    const store = await harness.fresh();
    await store.getState().completeSession();
    expect(store.getState().currentSession).toBe(2);
    expect(store.getState().totalToday).toBe(1);
    expect(store.getState().sessions).toHaveLength(1);
    expect(harness.consoleError.mock.calls).toEqual([["Failed to save session:", "attempt to write a readonly database"]]);
  });

  it("a failed read logs and changes nothing", async () => {
    const store = await harness.fresh();
    store.setState({ currentSession: 9, totalToday: 4 });
    harness.native.on("plugin:sql|select", () => {
      throw "disk I/O error";
    });
    await store.getState().loadSessions();
    expect([store.getState().currentSession, store.getState().totalToday]).toEqual([9, 4]);
    expect(harness.consoleError.mock.calls).toEqual([["Failed to load sessions:", "disk I/O error"]]);
  });

  it("a session ending at 00:10 counts today when it completes and for the day before after a reload", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 2, 1, 0, 10));
    const store = await harness.fresh();
    await store.getState().completeSession();
    expect(store.getState().totalToday).toBe(1);
    const saved = harness.native.callsOf("plugin:sql|execute")[0].args.values as unknown[];
    harness.native.on("plugin:sql|select", () => [row(saved[0] as string, saved[4] as string)]);
    await store.getState().loadSessions();
    expect(store.getState().totalToday).toBe(0);
    expect(store.getState().currentSession).toBe(2);
  });

  it("stores the length counted down: a 10-minute countdown completes as a 600 s session", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(Date.UTC(2026, 2, 1, 12, 0)));
    const store = await harness.fresh();
    expect(store.getState().countdownLength).toBe(1500);
    store.getState().setCountdown(600);
    store.getState().setTimeRemaining(1);
    await store.getState().completeSession();
    const values = harness.native.callsOf("plugin:sql|execute")[0].args.values as unknown[];
    expect(values.slice(1, 6)).toEqual(["pomodoro", 600, 1, "2026-03-01T11:50:00.000Z", "2026-03-01T12:00:00.000Z"]);
    expect(store.getState().sessions[0].duration).toBe(600);
  });

  it("reset puts the countdown back and keeps the figures", async () => {
    const store = await harness.fresh();
    store.setState({ timerState: "paused", timeRemaining: 3, countdownLength: 60, currentSession: 5, isFocusMode: true, ambientSound: "rain", totalToday: 2 });
    store.getState().reset();
    const s = store.getState();
    expect(s.countdownLength).toBe(1500);
    expect([s.timerState, s.timeRemaining, s.currentSession, s.isFocusMode, s.ambientSound, s.totalToday]).toEqual([
      "idle", 1500, 1, false, null, 2,
    ]);
  });
});
