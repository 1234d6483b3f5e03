import { describe, expect, it } from "vitest";
import type { GraphNodeRecord } from "./graphModel";
import { withMeasurements, withSelection } from "./handOver";

function node(id: string, label: string, extra: Partial<GraphNodeRecord> = {}): GraphNodeRecord {
  return { id, type: "graphNode", position: { x: 0, y: 0 }, data: { label, nodeType: "note" }, ...extra };
}

describe("withMeasurements", () => {
  const measured = { width: 120, height: 40 };
  const current = [
    node("note-a", "A", { measured }),
    node("note-b", "B", { measured }),
    node("note-c", "C", { measured, data: { label: "C", nodeType: "note", image: "/c.png" } }),
    node("tag-t", "t"),
  ];

  it.each([
    ["the same node drawn the same way", node("note-a", "A", { position: { x: 5, y: 5 } }), measured],
    ["a node whose label changed", node("note-b", "B2"), undefined],
    ["a node whose picture went away", node("note-c", "C"), undefined],
    ["a node never measured", node("tag-t", "t"), undefined],
    ["a new node", node("note-new", "N"), undefined],
  ])("for %s carries %j", (_name, next, expected) => {
    const [out] = withMeasurements([next], current);
    expect(out.measured).toEqual(expected);
    expect(out.position).toEqual(next.position);
  });

  it("keeps the model's list as it is when nothing was measured", () => {
    const next = [node("note-a", "A")];
    expect(withMeasurements(next, [])).toBe(next);
  });
});

describe("withSelection", () => {
  it("keeps selected what was selected and still is there, and leaves the rest as built", () => {
    const next = [node("note-a", "A"), node("note-b", "B"), node("tag-t", "t")];
    const out = withSelection(next, [node("note-b", "B", { selected: true }), node("note-gone", "G", { selected: true }), node("note-a", "A")]);
    expect(out.map((n) => Boolean(n.selected))).toEqual([false, true, false]);
    expect(out[0]).toBe(next[0]);
    expect(withSelection(next, [node("note-a", "A")])).toBe(next);
  });
});
