import { describe, expect, it } from "vitest";
import { note } from "@/test/noteFixture";
import {
  buildGraphModel,
  hashString,
  sameGraphInputs,
  ringPosition,
  type GraphNoteInput,
  type PositionsMap,
} from "./graphModel";


const ids = (list: { id: string }[]) => list.map((x) => x.id);

describe("hashString", () => {
  it.each([
    ["", 0],
    ["abc", 96354],
    ["Writing Pad", -1201301745],
    // Overflows 32 bits many times over and must wrap like the reference arithmetic.
    ["a much longer text that wraps around several times", hashReference("a much longer text that wraps around several times")],
    // Outside the BMP: two code units, each hashed on its own.
    ["🔗", (55357 * 31 + 56599) | 0],
  ])("%j gives %i", (text, expected) => {
    expect(hashString(text)).toBe(expected);
  });
});

function hashReference(text: string): number {
  let h = 0n;
  for (let i = 0; i < text.length; i++) h = BigInt.asIntN(32, h * 31n + BigInt(text.charCodeAt(i)));
  return Number(h);
}

describe("ringPosition", () => {
  it.each([
    ["abc", 3, -91.694, -126.207],
    ["Writing Pad", 5, -46.587, -173.867],
    ["", 0, 120, 0],
    // 120 + 12 × 30 = 480 is capped at 350.
    ["", 30, 350, 0],
    ["", 19, 348, 0],
  ])("%j on ring %i lies at (%f, %f)", (key, n, x, y) => {
    const p = ringPosition(key, n);
    expect(p.x).toBeCloseTo(x, 3);
    expect(p.y).toBeCloseTo(y, 3);
  });

  it("keeps the hash's sign in the angle and lands on the same point as the positive angle", () => {
    const p = ringPosition("Writing Pad", 5);
    const angle = 255 * (Math.PI / 180);
    expect(p.x).toBeCloseTo(Math.cos(angle) * 180, 9);
    expect(p.y).toBeCloseTo(Math.sin(angle) * 180, 9);
  });
});

describe("buildGraphModel", () => {
  it("shows one placeholder and no edges for no notes, coloured by the appearance", () => {
    for (const [light, color] of [
      [true, "#000"],
      [false, "#fff"],
    ] as const) {
      const model = buildGraphModel([], {}, light);
      expect(model.initialEdges).toEqual([]);
      expect(model.initialNodes).toEqual([
        {
          id: "empty",
          type: "default",
          data: { label: "No notes yet", nodeType: "note" },
          position: { x: 0, y: 0 },
          style: { opacity: 0.6, color },
        },
      ]);
    }
  });

  it.each([
    ["a".repeat(25), "a".repeat(25)],
    ["b".repeat(26), "b".repeat(25) + "..."],
    ["", "Untitled"],
    // The cut counts UTF-16 code units.
    ["é".repeat(30), "é".repeat(25) + "..."],
  ])("labels the title %j as %j", (title, label) => {
    const [node] = buildGraphModel([note("x", { title })], {}, false).initialNodes;
    expect(node).toMatchObject({ id: "note-x", type: "graphNode", data: { label, nodeType: "note" } });
  });

  it("places a note on its ring and carries its picture only when there is one", () => {
    const model = buildGraphModel([note("a", { title: "A", image: "/p.png" }), note("b", { title: "B" })], {}, false);
    const [a, b] = model.initialNodes;
    expect(a.data).toEqual({ label: "A", nodeType: "note", image: "/p.png" });
    expect(b.data).toEqual({ label: "B", nodeType: "note" });
    expect(a.position).toEqual(ringPosition("a", 2));
  });

  it("shares a tag node between notes and gives each note its tag edge", () => {
    const model = buildGraphModel([note("n1", { title: "One", tags: ["ai"] }), note("n2", { title: "Two", tags: ["ai"] })], {}, false);
    expect(ids(model.initialNodes)).toEqual(["note-n1", "tag-ai", "note-n2"]);
    expect(model.initialEdges).toEqual([
      {
        id: "e-note-n1-tag-ai",
        source: "note-n1",
        target: "tag-ai",
        animated: true,
        style: { stroke: "var(--graph-edge-tag)", strokeWidth: 1.5 },
        markerEnd: { type: "arrowclosed", color: "var(--graph-edge-tag)" },
      },
      expect.objectContaining({ id: "e-note-n2-tag-ai", source: "note-n2", target: "tag-ai" }),
    ]);
  });

  it("merges white-space variants into one node, labelled and placed by the first form met", () => {
    const notes = [
      note("new", { title: "Newer", tags: ["machine learning"] }),
      note("old", { title: "Older", tags: ["machine  learning"], entities: ["a\u00a0b\tc\u2028d\ufeffe"] }),
      note("x", { title: "X", tags: ["machine_learning", "Machine learning"] }),
    ];
    const model = buildGraphModel(notes, {}, false);
    const tagNodes = model.initialNodes.filter((n) => n.data.nodeType === "tag");
    expect(tagNodes.map((n) => [n.id, n.data.label])).toEqual([
      ["tag-machine_learning", "machine learning"],
      ["tag-Machine_learning", "Machine learning"],
    ]);
    expect(tagNodes[0].position).toEqual(ringPosition("machine learning", 4));
    expect(ids(model.initialNodes)).toContain("entity-a_b_c_d_e");
  });

  it("keeps a tag, an entity and a connection of one text apart, on one ray", () => {
    const model = buildGraphModel([note("n", { title: "N", tags: ["AI"], entities: ["AI"], connections: ["AI"] })], {}, false);
    const byId = new Map(model.initialNodes.map((n) => [n.id, n]));
    const [tag, entity, conn] = ["tag-AI", "entity-AI", "conn-AI"].map((id) => byId.get(id)!);
    expect([tag.data.nodeType, entity.data.nodeType, conn.data.nodeType]).toEqual(["tag", "entity", "entity"]);
    const radius = (p: { x: number; y: number }) => Math.hypot(p.x, p.y);
    expect(radius(entity.position) - radius(tag.position)).toBeCloseTo(12, 9);
    expect(radius(conn.position) - radius(entity.position)).toBeCloseTo(12, 9);
    expect(Math.atan2(tag.position.y, tag.position.x)).toBeCloseTo(Math.atan2(conn.position.y, conn.position.x), 9);
    expect(model.initialEdges.find((e) => e.id === "e-note-n-entity-AI")).toEqual({
      id: "e-note-n-entity-AI",
      source: "note-n",
      target: "entity-AI",
      animated: false,
      style: { stroke: "var(--graph-edge-entity)", strokeWidth: 1.5 },
      markerEnd: { type: "arrowclosed", color: "var(--graph-edge-entity)" },
    });
  });

  it("puts tag and entity of one text on the same point from 19 notes on", () => {
    const notes = Array.from({ length: 19 }, (_, i) => note(`n${i}`, { title: `T${i}` }));
    notes[0] = note("n0", { title: "T0", tags: ["AI"], entities: ["AI"] });
    const nodes = buildGraphModel(notes, {}, false).initialNodes;
    const tag = nodes.find((n) => n.id === "tag-AI")!;
    const entity = nodes.find((n) => n.id === "entity-AI")!;
    expect(tag.position).toEqual(entity.position);
    expect(Math.hypot(tag.position.x, tag.position.y)).toBeCloseTo(350, 9);
  });

  it("gives a connection its node and edge with the note and the text as listed", () => {
    const model = buildGraphModel([note("abc", { title: "Mine", connections: ["Knowledge Management"] })], {}, false);
    expect(model.initialEdges).toEqual([
      {
        id: "e-note-abc-conn-Knowledge_Management",
        source: "note-abc",
        target: "conn-Knowledge_Management",
        animated: true,
        style: { stroke: "var(--graph-edge-entity)", strokeWidth: 1 },
        data: { noteId: "abc", connLabel: "Knowledge Management" },
      },
    ]);
  });

  it("draws no edge from a note to itself for a connection equal to its own title", () => {
    const model = buildGraphModel([note("s", { title: "Self", connections: ["Self"] })], {}, false);
    expect(ids(model.initialNodes)).toEqual(["note-s", "conn-Self"]);
    expect(ids(model.initialEdges)).toEqual(["e-note-s-conn-Self"]);
  });

  it("links a connection to the oldest of two notes sharing the title", () => {
    const notes = [note("c", { title: "Third", connections: ["Same"] }), note("newer", { title: "Same" }), note("older", { title: "Same" })];
    const edges = buildGraphModel(notes, {}, false).initialEdges;
    expect(edges.filter((e) => e.target.startsWith("note-"))).toEqual([
      {
        id: "e-note-c-note-older",
        source: "note-c",
        target: "note-older",
        animated: true,
        style: { stroke: "var(--graph-edge-note)", strokeWidth: 2 },
      },
    ]);
  });

  it.each([
    ["tags", ["x", "x"], "e-note-n-tag-x"],
    ["tags", ["a b", "a  b"], "e-note-n-tag-a_b"],
    ["entities", ["x", "x"], "e-note-n-entity-x"],
    ["connections", ["Other", "Other"], "e-note-n-conn-Other"],
    ["connections", ["Other", "Other"], "e-note-n-note-o"],
  ] as const)("gives one edge for %s listed twice as %j", (field, list, id) => {
    const notes = [note("n", { title: "N", [field]: [...list] }), note("o", { title: "Other" })];
    const edges = buildGraphModel(notes, {}, false).initialEdges;
    expect(edges.filter((e) => e.id === id)).toHaveLength(1);
    expect(new Set(ids(edges)).size).toBe(edges.length);
  });

  it("counts a missing list as empty", () => {
    const model = buildGraphModel([{ id: "n", title: "N" }], {}, false);
    expect(ids(model.initialNodes)).toEqual(["note-n"]);
    expect(model.initialEdges).toEqual([]);
  });

  it("uses saved positions, also for a tag that went away and came back", () => {
    const positions: PositionsMap = { "note-n": { x: 5, y: 6 }, "tag-gone": { x: -7, y: 8 } };
    const without = buildGraphModel([note("n", { title: "N" })], positions, false);
    expect(without.initialNodes[0].position).toEqual({ x: 5, y: 6 });
    const back = buildGraphModel([note("n", { title: "N", tags: ["gone"] })], positions, false);
    expect(back.initialNodes.find((n) => n.id === "tag-gone")!.position).toEqual({ x: -7, y: 8 });
  });

  it("gives the same model for the same inputs", () => {
    const notes = [note("a", { title: "A", tags: ["t"], connections: ["B"] }), note("b", { title: "B", entities: ["e"] })];
    expect(buildGraphModel(notes, {}, true)).toEqual(buildGraphModel(structuredClone(notes), {}, true));
  });
});

describe("sameGraphInputs", () => {
  const base = note("a", { title: "A", tags: ["t"], entities: ["e"], connections: ["c"], image: "" });

  it("ignores what the model does not read", () => {
    const reloaded = { ...base, tags: [...base.tags!], content: "new text", updated_at: "later" } as GraphNoteInput;
    expect(sameGraphInputs([reloaded], [base])).toBe(true);
    expect(sameGraphInputs([{ ...base, image: undefined, tags: undefined }], [{ ...base, tags: [] }])).toBe(true);
  });

  it.each([
    ["title", { title: "B" }],
    ["image", { image: "/x.png" }],
    ["tags", { tags: ["t", ""] }],
    ["entities", { entities: [] }],
    ["connections", { connections: ["c", "d"] }],
    ["id", { id: "b" }],
  ])("tells a change of the %s", (_name, change) => {
    expect(sameGraphInputs([{ ...base, ...change }], [base])).toBe(false);
  });

  it("tells apart lists whose entries only moved between fields or notes", () => {
    const one = note("a", { title: "A", tags: ["x", ""], entities: ["y"] });
    const two = note("a", { title: "A", tags: ["x"], entities: ["", "y"] });
    expect(sameGraphInputs([one], [two])).toBe(false);
    const other = note("b", { title: "B" });
    expect(sameGraphInputs([one, other], [other, one])).toBe(false);
    expect(sameGraphInputs([one], [one, other])).toBe(false);
  });
});
