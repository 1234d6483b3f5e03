import { create } from "zustand";
import { Database, DATABASE_URL } from "@/lib/sql";
import { generateId } from "@/lib/utils";

export type TimerState = "idle" | "running" | "paused" | "completed";

/** One completed focus period; `completed` is 1 as read back, true when made in this page run. */
export interface FocusSession {
  id: string;
  type: string;
  duration: number;
  completed: boolean | number;
  started_at: string;
  ended_at: string | null;
}

export const SELECT_COMPLETED_SESSIONS = "SELECT * FROM sessions WHERE completed = 1 ORDER BY started_at DESC";
export const INSERT_SESSION =
  "INSERT INTO sessions (id, type, duration, completed, started_at, ended_at) VALUES ($1, $2, $3, $4, $5, $6)";

export const FULL_COUNTDOWN_S = 1500;

/** The insert's values, in column order. */
export function sessionInsertValues(s: FocusSession): unknown[] {
  return [s.id, s.type, s.duration, s.completed ? 1 : 0, s.started_at, s.ended_at];
}

/**
 * A "pomodoro" of the `lengthS` seconds counted down, ending at `nowMs`. A negative focus length
 * counts nothing down: the session is 0 s long, so it never ends before it starts.
 */
export function buildCompletedSession(nowMs: number, lengthS: number): FocusSession {
  const counted = Math.max(0, lengthS);
  return {
    id: generateId(),
    type: "pomodoro",
    duration: counted,
    completed: true,
    started_at: new Date(nowMs - counted * 1000).toISOString(),
    ended_at: new Date(nowMs).toISOString(),
  };
}

/** Sessions whose start falls on the local calendar date of `now`. */
export function countStartedToday(sessions: FocusSession[], now: Date): number {
  return sessions.filter((s) => {
    const start = new Date(s.started_at);
    return (
      start.getFullYear() === now.getFullYear() &&
      start.getMonth() === now.getMonth() &&
      start.getDate() === now.getDate()
    );
  }).length;
}

// Every statement opens the address anew, so the facility registers a fresh pool each time.
async function openDb(): Promise<Database> {
  return Database.load(DATABASE_URL);
}

export interface FocusState {
  timerState: TimerState;
  timeRemaining: number;
  /** The length of the countdown under way, in seconds: what a completed session stores. */
  countdownLength: number;
  currentSession: number;
  isFocusMode: boolean;
  ambientSound: string | null;
  totalToday: number;
  sessions: FocusSession[];
  setTimerState: (state: TimerState) => void;
  setTimeRemaining: (seconds: number) => void;
  /** Sets a new countdown of `seconds`, to be counted down from the start. */
  setCountdown: (seconds: number) => void;
  setCurrentSession: (n: number) => void;
  setIsFocusMode: (on: boolean) => void;
  setAmbientSound: (id: string | null) => void;
  loadSessions: () => Promise<void>;
  completeSession: () => Promise<void>;
  reset: () => void;
}

// Where a new store starts and where reset returns; the day's figures are kept by reset.
const AT_START: Pick<
  FocusState,
  "timerState" | "timeRemaining" | "countdownLength" | "currentSession" | "isFocusMode" | "ambientSound"
> = {
  timerState: "idle",
  timeRemaining: FULL_COUNTDOWN_S,
  countdownLength: FULL_COUNTDOWN_S,
  currentSession: 1,
  isFocusMode: false,
  ambientSound: null,
};

export const useFocusStore = create<FocusState>((set, get) => ({
  ...AT_START,
  totalToday: 0,
  sessions: [],

  setTimerState: (timerState) => set({ timerState }),
  setTimeRemaining: (timeRemaining) => set({ timeRemaining }),
  setCountdown: (seconds) => set({ timeRemaining: seconds, countdownLength: seconds }),
  setCurrentSession: (currentSession) => set({ currentSession }),
  setIsFocusMode: (isFocusMode) => set({ isFocusMode }),
  setAmbientSound: (ambientSound) => set({ ambientSound }),

  loadSessions: async () => {
    try {
      const db = await openDb();
      const sessions = await db.select<FocusSession>(SELECT_COMPLETED_SESSIONS);
      set({ sessions, totalToday: countStartedToday(sessions, new Date()), currentSession: sessions.length + 1 });
    } catch (error) {
      console.error("Failed to load sessions:", error);
    }
  },

  completeSession: async () => {
    const session = buildCompletedSession(Date.now(), get().countdownLength);
    try {
      const db = await openDb();
      await db.execute(INSERT_SESSION, sessionInsertValues(session));
    } catch (error) {
      console.error("Failed to save session:", error);
    }
    set((state) => ({
      currentSession: state.currentSession + 1,
      totalToday: state.totalToday + 1,
      sessions: [session, ...state.sessions],
    }));
  },

  reset: () => set(AT_START),
}));
