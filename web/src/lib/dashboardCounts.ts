import type { Note } from "./note";

export const WEEK_MS = 604_800_000;
export const RECENT_COUNT = 5;

export interface DashboardCounts {
  notes: number;
  connections: number;
  thisWeek: number;
}

// Each record's time is read once: a record is never changed in place (a change makes a new
// one), and every load, also one of unchanged rows, counts the same records again.
const createdMs = new WeakMap<Note, number>();

function createdAt(note: Note): number {
  let ms = createdMs.get(note);
  if (ms === undefined) {
    ms = new Date(note.created_at).getTime();
    createdMs.set(note, ms);
  }
  return ms;
}

/** The counters of the dashboard at the moment `nowMs`. */
export function dashboardCounts(notes: Note[], nowMs: number): DashboardCounts {
  const since = nowMs - WEEK_MS;
  return {
    notes: notes.length,
    connections: notes.reduce((sum, n) => sum + (n.connections?.length ?? 0), 0),
    // An unreadable time gives NaN, which is never later than anything.
    thisWeek: notes.filter((n) => createdAt(n) > since).length,
  };
}
