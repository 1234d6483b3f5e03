import { describe, expect, it } from "vitest";
import { buildCompactGraph, nodeIndexOf, type GraphNoteInput } from "./compactGraph";
import { runAtOnce } from "./frameSteps";
import { NOTHING_HIDDEN } from "./hiddenParts";
import { detailAt } from "./largeGraphDetail";
import { animatedEdgesIn, drawDashSteps, drawGraphSteps } from "./largeGraphDraw";
import { edgeEnds, layoutGraph, type Measure } from "./largeGraphLayout";

const measure: Measure = (text, size) => ({ width: text.length * size * 0.55, line: size * 1.25 });

/**
 * A 2D context that draws nothing and keeps what matters here: the texts written, and the tip
 * of each arrowhead (the only closed paths the drawing makes beside its boxes' rounded ones).
 */
function recordingContext() {
  const texts: string[] = [];
  const tips: [number, number][] = [];
  let lastMove: [number, number] = [0, 0];
  const ctx = {
    canvas: { width: 100, height: 100 },
    texts,
    tips,
    fillText: (text: string) => texts.push(text),
    moveTo: (x: number, y: number) => (lastMove = [x, y]),
    closePath: () => tips.push(lastMove),
    getLineDash: () => [],
  };
  return new Proxy(ctx, {
    get: (target, key) => (key in target ? target[key as keyof typeof target] : () => {}),
    set: () => true,
  }) as unknown as CanvasRenderingContext2D & typeof ctx;
}

const style = { light: false, family: "sans-serif", variable: () => "#fff" };

// A crowd of notes on the ring, all with one tag, and one note with a tag and an entity of its
// own saved far off it: the crowd's texts lie over each other, the three apart from it can be read.
const crowd: GraphNoteInput[] = Array.from({ length: 3000 }, (_, i) => ({ id: `c${i}`, title: `Crowded note ${i}`, tags: ["shared"] }));
const apart: GraphNoteInput = { id: "apart", title: "Placed apart", tags: ["alone"], entities: ["Lone place"] };
const graph = buildCompactGraph([...crowd, apart], {
  "note-apart": { x: 1500, y: 0 },
  "tag-alone": { x: 1800, y: 40 },
  "entity-Lone_place": { x: 1800, y: -80 },
});
const layout = layoutGraph(graph, measure);

function draw(zoom: number) {
  const ctx = recordingContext();
  runAtOnce(drawGraphSteps(ctx, graph, layout, 1, style, detailAt(zoom, NOTHING_HIDDEN)));
  return ctx;
}

describe("a large graph's drawing", () => {
  it("writes labels where the boxes leave room to read them, and not in the crowd", () => {
    const { texts } = draw(1.6);
    expect(texts).toContain("Placed apart");
    expect(texts).toContain("alone");
    expect(texts).toContain("Lone place");
    const crowded = texts.filter((t) => t.startsWith("Crowded note"));
    expect(crowded.length).toBeLessThan(crowd.length / 20);
    // Each label with its glyph.
    expect(texts.filter((t) => t === "■" || t === "○")).toHaveLength(texts.length / 2);
  });

  /** Where the edge from the note apart to node `id` ends: its arrowhead's tip. */
  const tipAt = (id: string) => {
    const edge = [...Array(graph.edgeCount).keys()].find((e) => graph.source[e] === nodeIndexOf(graph, "note-apart") && graph.target[e] === nodeIndexOf(graph, id))!;
    const [, , x2, y2] = edgeEnds(graph, layout, edge);
    return [x2, y2];
  };

  it("puts arrowheads on the edges that end at a readable node, once zoomed in far enough", () => {
    // Below the zoom of the moving dash the drawing holds every edge.
    const near = draw(0.8);
    expect(near.tips).toContainEqual(tipAt("tag-alone"));
    expect(near.tips).toContainEqual(tipAt("entity-Lone_place"));
    // None ends on the crowded tag, which lies among the notes.
    expect(layout.readable[nodeIndexOf(graph, "tag-shared")]).toBe(0);
    expect(near.tips.length).toBeLessThan(crowd.length / 20);
    // Further in, the animated ones (to tags) move in the dash layer, with their arrowheads.
    const zoomedIn = draw(1.6);
    expect(zoomedIn.tips).toContainEqual(tipAt("entity-Lone_place"));
    expect(zoomedIn.tips).not.toContainEqual(tipAt("tag-alone"));
    const dashes = recordingContext();
    const area = { x: 1400, y: -200, width: 600, height: 400 };
    runAtOnce(drawDashSteps(dashes, graph, layout, area, 1.6, 0, style, animatedEdgesIn(graph, layout, area, NOTHING_HIDDEN), detailAt(1.6, NOTHING_HIDDEN).arrows));
    expect(dashes.tips).toContainEqual(tipAt("tag-alone"));
    expect(draw(0.3).tips).toEqual([]);
  });
});
