import { describe, expect, it } from "vitest";
import type { Note } from "./note";
import { note as fixtureNote } from "@/test/noteFixture";
import { filterNotesView, searchBoxMatches } from "./noteMatching";

// No text but what a case gives: each match comes from the one field named.
const note = (id: string, extra: Partial<Note> = {}) => fixtureNote(id, { title: "", content: "", ...extra });

const notes = [
  note("title", { title: "About AI models" }),
  note("content", { content: "simple body text" }),
  note("tag", { tags: ["Work"] }),
  note("entity", { entities: ["Berlin"] }),
  note("summary", { summary: "berlin trip", connections: ["work"] }),
  note("blank", { title: "two words" }),
  note("turkish", { title: "İstanbul" }),
];

const ids = (list: Note[]) => list.map((n) => n.id);

describe("matching", () => {
  it.each([
    ["ai", ["title"], ["title"]],
    ["AI", ["title"], ["title"]],
    [" about", [], []],
    ["ai ", ["title"], ["title"]],
    ["BODY", ["content"], ["content"]],
    ["work", ["tag"], ["tag"]],
    ["berlin", ["entity"], []],
    [" ", ["title", "content", "blank"], ["title", "content", "blank"]],
    ["İSTANBUL", ["turkish"], ["turkish"]],
  ])("%j: notes view %j, search box %j", (query, viewIds, boxIds) => {
    expect(ids(filterNotesView(notes, query))).toEqual(viewIds);
    expect(ids(searchBoxMatches(notes, query))).toEqual(boxIds);
  });

  it("the empty query keeps every note in the view and offers nothing in the box", () => {
    expect(ids(filterNotesView(notes, ""))).toEqual(ids(notes));
    expect(searchBoxMatches(notes, "")).toEqual([]);
  });

  it("with twelve matches the box offers the first eight in the store's order, the view all twelve", () => {
    const many = [...Array(12)].map((_, i) => note(`n${i}`, { title: "match" }));
    expect(ids(searchBoxMatches(many, "match"))).toEqual(ids(many.slice(0, 8)));
    expect(filterNotesView(many, "match")).toHaveLength(12);
  });

  it("notes from a load that lack list fields do not break the filter", () => {
    const partial = { ...note("p", { title: "x" }), tags: undefined, entities: undefined } as unknown as Note;
    expect(ids(filterNotesView([partial], "x"))).toEqual(["p"]);
    expect(ids(searchBoxMatches([partial], "y"))).toEqual([]);
  });
});
