import type { Note } from "./note";

export const WEEK_MS = 604_800_000;
export const RECENT_COUNT = 5;

export interface DashboardCounts {
  notes: number;
  connections: number;
  thisWeek: number;
}

/** The counters of the dashboard at the moment `nowMs`. */
export function dashboardCounts(notes: Note[], nowMs: number): DashboardCounts {
  const since = nowMs - WEEK_MS;
  return {
    notes: notes.length,
    connections: notes.reduce((sum, n) => sum + (n.connections?.length ?? 0), 0),
    // An unreadable time gives NaN, which is never later than anything.
    thisWeek: notes.filter((n) => new Date(n.created_at).getTime() > since).length,
  };
}
