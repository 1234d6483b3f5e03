import { describe, expect, it } from "vitest";
import type { Note } from "@/lib/note";
import { buildEditedNote } from "./buildEditedNote";

const T = "2026-04-01T00:00:00.000Z";
const stored: Note = {
  id: "n1", title: "Old", content: "old", tags: ["a"], entities: ["E"], connections: ["C"],
  summary: "s", source: "screenshot", image: "/p/cat.png", created_at: "2026-01-01T00:00:00.000Z", updated_at: "2026-01-01T00:00:00.000Z",
};

describe("buildEditedNote", () => {
  it("an edited note keeps id, lists, source and creation time, and carries no image", () => {
    const note = buildEditedNote(stored, { title: "New", content: "body", tags: ["b"], summary: "" }, T);
    expect(note).toEqual({
      id: "n1", title: "New", content: "body", tags: ["b"], entities: ["E"], connections: ["C"],
      summary: "", source: "screenshot", created_at: stored.created_at, updated_at: T,
    });
    expect("image" in note).toBe(false);
  });

  it.each([
    ["", "x".repeat(60), "x".repeat(60)],
    ["", "x".repeat(61), "x".repeat(60) + "..."],
    ["  ", "body", "  "],
  ])("title %j with content of %#  gives its title", (title, content, expected) => {
    expect(buildEditedNote(null, { title, content, tags: [], summary: "" }, T).title).toBe(expected);
  });

  it("a new note gets a fresh id, text source, empty lists and both times now", () => {
    const note = buildEditedNote(null, { title: "t", content: "c", tags: [], summary: "" }, T);
    expect(note.id).not.toBe("");
    expect(note).toMatchObject({ source: "text", entities: [], connections: [], created_at: T, updated_at: T });
  });
});
