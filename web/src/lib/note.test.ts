import { afterEach, describe, expect, it, vi } from "vitest";
import { noteFromRow } from "./note";

const row = {
  id: "n1",
  title: "T",
  content: "C",
  tags: '["a","","b"]',
  entities: "[]",
  connections: '["Other"]',
  summary: "S",
  source: "screenshot",
  created_at: "2026-01-02T03:04:05.006Z",
  updated_at: "2026-01-02T03:04:05.007Z",
  image: "/p/cat.png",
};

describe("noteFromRow", () => {
  it("maps a full row with its keys in field order", () => {
    const note = noteFromRow(row);
    expect(Object.keys(note)).toEqual([
      "id", "title", "content", "tags", "entities", "connections",
      "summary", "source", "image", "created_at", "updated_at",
    ]);
    expect(note).toEqual({ ...row, tags: ["a", "", "b"], entities: [], connections: ["Other"] });
  });

  it.each([
    ["tags", null, "tags", []],
    ["tags", "", "tags", []],
    ["summary", null, "summary", ""],
    ["source", "", "source", "text"],
    ["source", null, "source", "text"],
    ["image", null, "image", ""],
    ["image", undefined, "image", ""],
  ])("column %s of %j maps to the default", (column, value, field, expected) => {
    const note = noteFromRow({ ...row, [column]: value }) as unknown as Record<string, unknown>;
    expect(note[field]).toEqual(expected);
  });

  afterEach(() => vi.restoreAllMocks());

  it("a list column holding a list keeps only its texts, quietly", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const stored = '["a",1,null,"b",["c"]]';
    const note = noteFromRow({ ...row, tags: stored, connections: stored });
    expect(note.tags).toEqual(["a", "b"]);
    expect(note.connections).toEqual(["a", "b"]);
    expect(logged).not.toHaveBeenCalled();
  });

  it.each(['{"broken":true}', "7", '"text"', "null", "not json", "[\"cut"])(
    "a list column holding %s reads as an empty list and names the note once",
    (stored) => {
      const logged = vi.spyOn(console, "error").mockImplementation(() => {});
      const note = noteFromRow({ ...row, tags: stored, connections: stored });
      expect(note.tags).toEqual([]);
      expect(note.connections).toEqual([]);
      expect(note.entities).toEqual([]);
      expect(note.title).toBe("T");
      expect(logged.mock.calls).toEqual([["Failed to read note n1: tags, connections not a JSON list, read as empty"]]);
    },
  );
});
