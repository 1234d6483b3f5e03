import { describe, expect, it } from "vitest";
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

  it.each([
    ['{"broken":true}', []],
    ["7", []],
    ['"text"', []],
    ["null", []],
    ['["a",1,null,"b",["c"]]', ["a", "b"]],
  ])("a list column holding %s keeps only its texts", (stored, expected) => {
    const note = noteFromRow({ ...row, tags: stored, connections: stored });
    expect(note.tags).toEqual(expected);
    expect(note.connections).toEqual(expected);
  });

  it("throws when a list column is not JSON", () => {
    expect(() => noteFromRow({ ...row, entities: "not json" })).toThrow();
  });
});
