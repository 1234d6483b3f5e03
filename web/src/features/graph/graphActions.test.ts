import { describe, expect, it } from "vitest";
import { note } from "@/test/noteFixture";
import { buildGraphModel } from "./graphModel";
import { planConnection, planRemove } from "./graphActions";

const NOTES = [
  note("a", { title: "Alpha", tags: ["ai", "ml"], connections: ["Beta"] }),
  note("b", { title: "Beta", entities: ["Paris"], connections: ["x", "Knowledge  Management", "Knowledge Management", "y"] }),
  note("u", { title: "", tags: ["solo"] }),
  note("t", { title: "Tagged", tags: [""] }),
];
const NODES = buildGraphModel(NOTES, {}, false).initialNodes;

describe("planConnection", () => {
  it.each([
    ["a missing source", null, "note-a"],
    ["a missing target", "note-a", undefined],
    ["a node not among the working nodes", "note-a", "tag-gone"],
    ["a note with an empty title as source", "note-u", "note-a"],
    ["a note with an empty title as target", "tag-ai", "note-u"],
    ["a node with an empty label", "tag-", "note-a"],
  ])("ignores %s and keeps connect mode on", (_name, source, target) => {
    expect(planConnection(source, target, NODES, NOTES)).toEqual({ kind: "ignore" });
  });

  it.each([
    ["note to note: each gets the other's title", "note-a", "note-b", [
      { id: "a", connections: ["Beta"] },
      { id: "b", connections: ["x", "Knowledge  Management", "Knowledge Management", "y", "Alpha"] },
    ]],
    ["note to itself: its own title, written twice", "note-a", "note-a", [
      { id: "a", connections: ["Beta", "Alpha"] },
      { id: "a", connections: ["Beta", "Alpha"] },
    ]],
    ["note to tag: the tag's text goes to the connections", "note-a", "tag-ml", [{ id: "a", connections: ["Beta", "ml"] }]],
    ["entity to note: the entity's text goes to the target note", "entity-Paris", "note-a", [{ id: "a", connections: ["Beta", "Paris"] }]],
    ["note to a text it already lists: nothing", "note-b", "conn-x", []],
    ["tag to tag: nothing", "tag-ai", "tag-ml", []],
    ["tag to entity: nothing", "tag-ai", "entity-Paris", []],
  ] as const)("%s", (_name, source, target, writes) => {
    expect(planConnection(source, target, NODES, NOTES)).toEqual({ kind: "writes", writes });
  });

  it("writes two linked notes again without changing their lists", () => {
    const linked = [note("a", { title: "Alpha", connections: ["Beta"] }), note("b", { title: "Beta", connections: ["Alpha"] })];
    const nodes = buildGraphModel(linked, {}, false).initialNodes;
    expect(planConnection("note-b", "note-a", nodes, linked)).toEqual({
      kind: "writes",
      writes: [
        { id: "b", connections: ["Alpha"] },
        { id: "a", connections: ["Beta"] },
      ],
    });
  });

  it("writes nothing for a note node whose note has left the list", () => {
    expect(planConnection("note-a", "tag-ai", NODES, NOTES.slice(1))).toEqual({ kind: "writes", writes: [] });
  });

  it("does not change the notes it reads", () => {
    const before = structuredClone(NOTES);
    planConnection("note-a", "note-b", NODES, NOTES);
    expect(NOTES).toEqual(before);
  });
});

describe("planRemove", () => {
  const edges = buildGraphModel(NOTES, {}, false).initialEdges;
  const edge = (id: string) => edges.find((e) => e.id === id);

  it("drops every entry that shares the connection edge's node", () => {
    const e = edge("e-note-b-conn-Knowledge_Management");
    expect(e?.data).toEqual({ noteId: "b", connLabel: "Knowledge  Management" });
    expect(planRemove(e, NOTES)).toEqual({ id: "b", connections: ["x", "y"] });
  });

  it.each([
    ["a tag edge", "e-note-a-tag-ai"],
    ["an entity edge", "e-note-b-entity-Paris"],
    ["a note-to-note edge", "e-note-a-note-b"],
    ["a gone edge", "e-none"],
  ])("changes nothing for %s", (_name, id) => {
    expect(planRemove(edge(id), NOTES)).toBeNull();
  });

  it("changes nothing when the edge's note has left the list", () => {
    expect(planRemove(edge("e-note-a-conn-Beta"), NOTES.slice(1))).toBeNull();
  });
});
