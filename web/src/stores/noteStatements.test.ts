import { describe, expect, it } from "vitest";
import { buildNoteInsert, buildNoteUpdate, INSERT_NOTE } from "./noteStatements";

const T = "2026-05-06T07:08:09.010Z";

describe("buildNoteUpdate", () => {
  it.each([
    [
      "title and content",
      { title: "A", content: "B" },
      "UPDATE notes SET title = $1, content = $2, updated_at = $3 WHERE id = $4",
      ["A", "B", T, "id1"],
    ],
    [
      "connections only",
      { connections: ["x", "y"] },
      "UPDATE notes SET connections = $1, updated_at = $2 WHERE id = $3",
      ['["x","y"]', T, "id1"],
    ],
    [
      "all eight fields",
      { source: "s", image: "i", summary: "m", connections: [], entities: ["e"], tags: ["t"], content: "c", title: "t" },
      "UPDATE notes SET title = $1, content = $2, tags = $3, entities = $4, connections = $5, summary = $6, image = $7, source = $8, updated_at = $9 WHERE id = $10",
      ["t", "c", '["t"]', '["e"]', "[]", "m", "i", "s", T, "id1"],
    ],
    ["no known field", { created_at: "x", id: "id1" }, "UPDATE notes SET updated_at = $1 WHERE id = $2", [T, "id1"]],
    ["a field present as null", { summary: null }, "UPDATE notes SET summary = $1, updated_at = $2 WHERE id = $3", [null, T, "id1"]],
  ])("%s", (_name, change, query, values) => {
    expect(buildNoteUpdate("id1", change as never, T)).toEqual({ query, values });
  });
});

describe("buildNoteInsert", () => {
  it("has the statement's exact text", () => {
    expect(INSERT_NOTE).toBe(
      "INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at)\n" +
        "         VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
    );
  });

  it("writes stored defaults for missing fields", () => {
    const { values } = buildNoteInsert({ id: "i", title: "t", content: "c", summary: "", source: "", created_at: T, updated_at: T });
    expect(values).toEqual(["i", "t", "c", "[]", "[]", "[]", "", "text", "", T, T]);
  });

  it("writes the lists compactly in order", () => {
    const { values } = buildNoteInsert({
      id: "i", title: "t", content: "c", tags: ["a", "b"], entities: ["E"], connections: [""],
      summary: "s", source: "screenshot", image: "/x.png", created_at: T, updated_at: T,
    });
    expect(values).toEqual(["i", "t", "c", '["a","b"]', '["E"]', '[""]', "s", "screenshot", "/x.png", T, T]);
  });
});
