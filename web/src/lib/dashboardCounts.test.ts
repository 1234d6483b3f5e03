import { describe, expect, it } from "vitest";
import { note } from "@/test/noteFixture";
import { dashboardCounts, WEEK_MS } from "./dashboardCounts";

const NOW = Date.UTC(2026, 2, 10, 12, 0, 0);

// A note made at `createdMs` (or at an unreadable time), linked to `connections`.
function made(createdMs: number | string, connections: string[] = []) {
  const created_at = typeof createdMs === "string" ? createdMs : new Date(createdMs).toISOString();
  return note(created_at, { connections, created_at, updated_at: created_at });
}

describe("dashboardCounts", () => {
  it.each([
    ["no notes", [], { notes: 0, connections: 0, thisWeek: 0 }],
    ["exactly a week old", [made(NOW - WEEK_MS)], { notes: 1, connections: 0, thisWeek: 0 }],
    ["a millisecond younger", [made(NOW - WEEK_MS + 1)], { notes: 1, connections: 0, thisWeek: 1 }],
    ["an unreadable time", [made("not a time", ["a"])], { notes: 1, connections: 1, thisWeek: 0 }],
    [
      "connections are summed over notes",
      [made(NOW, ["a", "b"]), made(NOW - 2 * WEEK_MS, ["c"]), made(NOW)],
      { notes: 3, connections: 3, thisWeek: 2 },
    ],
  ])("%s", (_what, notes, expected) => expect(dashboardCounts(notes, NOW)).toEqual(expected));
});
