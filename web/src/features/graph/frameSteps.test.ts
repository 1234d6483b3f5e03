import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildGraphModel, graphModelSteps, type GraphNoteInput } from "./graphModel";
import { layoutGraph, layoutSteps, type Measure } from "./largeGraphLayout";
import { runAtOnce, runInFrames } from "./frameSteps";

// Shaped like a large collection: three of 60 tags, two of 200 entities, a connection to an earlier title.
function collection(count: number): GraphNoteInput[] {
  return Array.from({ length: count }, (_, k) => {
    const i = k + 1;
    return {
      id: `g-${i}`,
      title: `Graph note ${i}`,
      tags: [`tag${i % 60}`, `tag${(i * 7) % 60}`, `tag${(i * 13) % 60}`],
      entities: [`Entity ${i % 200}`, `Entity ${(i * 3) % 200}`],
      connections: [`Graph note ${Math.max(1, i - 1 - (i % 5))}`],
    };
  });
}

const measure: Measure = (text, size) => ({ width: text.length * size * 0.55, line: size * 1.25 });

function countSteps<T>(steps: Generator<void, T, void>): { steps: number; result: T } {
  let count = 0;
  for (;;) {
    const next = steps.next();
    if (next.done) return { steps: count, result: next.value };
    count++;
  }
}

describe("a large graph made in steps", () => {
  const notes = collection(8000);

  it("derives the model of many notes in many short steps, to the model made at once", () => {
    const { steps, result } = countSteps(graphModelSteps(notes, {}, false));
    expect(steps).toBeGreaterThanOrEqual(4);
    const atOnce = buildGraphModel(notes, {}, false);
    expect(result.mode).toBe("canvas");
    expect(result.compact).toEqual(atOnce.compact);
  });

  it("lays out its boxes in many short steps, to the layout made at once", () => {
    const graph = buildGraphModel(notes, {}, false).compact!;
    const { steps, result } = countSteps(layoutSteps(graph, measure));
    expect(steps).toBeGreaterThanOrEqual(graph.nodeCount / 1000);
    expect(result).toEqual(layoutGraph(graph, measure));
  });
});

describe("runInFrames", () => {
  // Frames come when the test says so.
  let frames = new Map<number, FrameRequestCallback>();
  let lastId = 0;
  const nextFrame = () => {
    const [id, cb] = frames.entries().next().value!;
    frames.delete(id);
    cb(performance.now());
  };
  beforeEach(() => {
    frames = new Map();
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => (frames.set(++lastId, cb), lastId));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
  });
  afterEach(() => vi.unstubAllGlobals());

  // Each step takes about a millisecond of the clock.
  function* slow(count: number): Generator<void, string, void> {
    for (let i = 0; i < count; i++) {
      const until = performance.now() + 1;
      while (performance.now() < until);
      yield;
    }
    return "made";
  }

  it("works at most its time a frame and hands over the result at the end", () => {
    const done = vi.fn();
    runInFrames(slow(40), done, 5);
    expect(done).not.toHaveBeenCalled();
    let count = 1;
    while (frames.size) {
      nextFrame();
      count++;
    }
    expect(count).toBeGreaterThanOrEqual(40 / 6);
    expect(done).toHaveBeenCalledWith("made");
  });

  it("stops when told to", () => {
    const done = vi.fn();
    const stop = runInFrames(slow(40), done, 5);
    stop();
    while (frames.size) nextFrame();
    expect(done).not.toHaveBeenCalled();
  });

  it("runs short work to its end at once", () => {
    expect(runAtOnce(slow(2))).toBe("made");
  });
});
