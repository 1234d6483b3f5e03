import { describe, expect, it } from "vitest";
import type { Note } from "./note";
import { dashboardCounts, WEEK_MS } from "./dashboardCounts";

const NOW = Date.UTC(2026, 2, 10, 12, 0, 0);

function note(createdMs: number | string, connections: string[] = []): Note {
  const created_at = typeof createdMs === "string" ? createdMs : new Date(createdMs).toISOString();
  return { id: created_at, title: "t", content: "", tags: [], entities: [], connections, summary: "", source: "text", created_at, updated_at: created_at };
}

describe("dashboardCounts", () => {
  it.each([
    ["no notes", [], { notes: 0, connections: 0, thisWeek: 0 }],
    ["exactly a week old", [note(NOW - WEEK_MS)], { notes: 1, connections: 0, thisWeek: 0 }],
    ["a millisecond younger", [note(NOW - WEEK_MS + 1)], { notes: 1, connections: 0, thisWeek: 1 }],
    ["an unreadable time", [note("not a time", ["a"])], { notes: 1, connections: 1, thisWeek: 0 }],
    [
      "connections are summed over notes",
      [note(NOW, ["a", "b"]), note(NOW - 2 * WEEK_MS, ["c"]), note(NOW)],
      { notes: 3, connections: 3, thisWeek: 2 },
    ],
  ])("%s", (_what, notes, expected) => expect(dashboardCounts(notes, NOW)).toEqual(expected));
});
