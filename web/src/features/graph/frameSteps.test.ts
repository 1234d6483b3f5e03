import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildGraphModel, graphModelSteps, type GraphNoteInput } from "./graphModel";
import { layoutGraph, layoutSteps, type Measure } from "./largeGraphLayout";
import { FRAME_MS, LEAST_STEP_MS, runAtOnce, runInFrames, STEP_MS } from "./frameSteps";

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

  // Each step takes `ms` of the clock.
  function* slow(count: number, ms = 1, made: string[] = []): Generator<void, string, void> {
    for (let i = 0; i < count; i++) {
      const until = performance.now() + ms;
      while (performance.now() < until);
      made.push(`step ${i}`);
      yield;
    }
    return "made";
  }
  // A step takes a fifth of the budget: a frame runs at most six steps of all jobs together.
  const MOST_A_FRAME = 6;

  it("begins on the next frame, works at most its time a frame and hands over the result at the end", () => {
    const done = vi.fn();
    const made: string[] = [];
    runInFrames(slow(40, STEP_MS / 5, made), done);
    expect(made).toEqual([]);
    let count = 0;
    while (frames.size) {
      const before = made.length;
      nextFrame();
      expect(made.length - before).toBeLessThanOrEqual(MOST_A_FRAME);
      count++;
    }
    expect(count).toBeGreaterThanOrEqual(40 / 6);
    expect(done).toHaveBeenCalledWith("made");
  });

  it("shares one budget a frame among the jobs begun together, the first begun first", () => {
    const made: string[][] = [[], [], []];
    const done = made.map(() => vi.fn());
    made.forEach((list, k) => runInFrames(slow(10, STEP_MS / 5, list), done[k]));
    // One frame: the three together take no more than one job's time.
    nextFrame();
    expect(made[0].length + made[1].length + made[2].length).toBeLessThanOrEqual(MOST_A_FRAME);
    expect(made[0].length).toBeGreaterThan(0);
    expect(made[2]).toEqual([]);
    while (frames.size) nextFrame();
    done.forEach((d) => expect(d).toHaveBeenCalledWith("made"));
  });

  it("runs a job in the background only when no other waits", () => {
    const back: string[] = [];
    const front: string[] = [];
    const order: string[] = [];
    runInFrames(slow(5, 1, back), () => order.push("back"), true);
    runInFrames(slow(30, STEP_MS / 5, front), () => order.push("front"));
    nextFrame();
    expect(back).toEqual([]);
    while (frames.size) nextFrame();
    expect(order).toEqual(["front", "back"]);
  });

  it("stops when told to, and a job that fails ends alone", () => {
    const stopped = vi.fn();
    const stop = runInFrames(slow(40), stopped);
    stop();
    function* failing(): Generator<void, string, void> {
      yield;
      throw new Error("broken");
    }
    const failed = vi.fn();
    runInFrames(failing(), failed);
    const other = vi.fn();
    runInFrames(slow(3), other);
    const errors: unknown[] = [];
    while (frames.size) {
      try {
        nextFrame();
      } catch (error) {
        errors.push(error);
      }
    }
    expect(errors).toHaveLength(1);
    expect(stopped).not.toHaveBeenCalled();
    expect(failed).not.toHaveBeenCalled();
    expect(other).toHaveBeenCalledWith("made");
  });

  describe("on a clock that moves only when work is done or the page draws", () => {
    // Each step is one millisecond of work; between frames the page's own drawing takes what the test says.
    let clock = 0;
    beforeEach(() => {
      clock = 1000;
      vi.spyOn(performance, "now").mockImplementation(() => clock);
    });
    afterEach(() => vi.restoreAllMocks());
    function* ticks(made: number[]): Generator<void, string, void> {
      for (;;) {
        clock += 1;
        made.push(clock);
        if (made.length >= 200) return "made";
        yield;
      }
    }
    /** Runs the next frame after the page drew for `drawing` ms; answers the steps it worked. */
    function frameAfter(made: number[], drawing: number): number {
      clock += drawing;
      const before = made.length;
      nextFrame();
      return made.length - before;
    }

    it("works less in a frame that its own drawing made long, and never less than the least step", () => {
      const made: number[] = [];
      const stop = runInFrames(ticks(made), () => {});
      try {
        // Frames back to back: the whole step.
        expect(frameAfter(made, 0)).toBe(STEP_MS);
        expect(frameAfter(made, 2)).toBe(STEP_MS);
        // A frame whose drawing took 35 ms works what the frame has left.
        expect(frameAfter(made, 35)).toBe(FRAME_MS - 35);
        // A drawing longer than the whole frame still leaves the least step, so the work goes on.
        expect(frameAfter(made, 80)).toBe(LEAST_STEP_MS);
        expect(frameAfter(made, FRAME_MS)).toBe(LEAST_STEP_MS);
        // Back to back again: the whole step.
        expect(frameAfter(made, 0)).toBe(STEP_MS);
      } finally {
        stop();
      }
    });

    it("counts a frame's drawing only while the work goes on from frame to frame", () => {
      const made: number[] = [];
      runInFrames(ticks(made), () => {});
      while (frames.size) frameAfter(made, 0);
      expect(made).toHaveLength(200);
      // A job begun long after the last one ended is not held back by that pause.
      const later: number[] = [];
      clock += 500;
      runInFrames(ticks(later), () => {});
      expect(frameAfter(later, 0)).toBe(STEP_MS);
    });
  });

  it("runs short work to its end at once", () => {
    expect(runAtOnce(slow(2))).toBe("made");
  });
});
