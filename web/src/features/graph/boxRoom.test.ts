import { describe, expect, it } from "vitest";
import { OTHERS_OVER_AT_MOST, readableSteps, type Boxes } from "./boxRoom";
import { runAtOnce } from "./frameSteps";

type Box = [x: number, y: number, width: number, height: number];

function boxesOf(list: Box[]): Boxes {
  return {
    count: list.length,
    x: list.map((b) => b[0]),
    y: list.map((b) => b[1]),
    width: list.map((b) => b[2]),
    height: list.map((b) => b[3]),
  };
}

function boundsOf(list: Box[]) {
  const x = Math.min(...list.map((b) => b[0]));
  const y = Math.min(...list.map((b) => b[1]));
  return { x, y, width: Math.max(...list.map((b) => b[0] + b[2])) - x, height: Math.max(...list.map((b) => b[1] + b[3])) - y };
}

const readable = (list: Box[]) => [...runAtOnce(readableSteps(boxesOf(list), boundsOf(list)))];

/** Every pair weighed: the share of each box that the others lie over, added up. */
function byEveryPair(list: Box[]): number[] {
  return list.map(([x, y, w, h], i) => {
    let covered = 0;
    list.forEach(([x2, y2, w2, h2], j) => {
      if (j === i) return;
      const ow = Math.min(x + w, x2 + w2) - Math.max(x, x2);
      const oh = Math.min(y + h, y2 + h2) - Math.max(y, y2);
      if (ow > 0 && oh > 0) covered += ow * oh;
    });
    return covered <= OTHERS_OVER_AT_MOST * w * h ? 1 : 0;
  });
}

// A small random generator, so the cases are the same on every run.
function random(seed: number) {
  return () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32);
}

/** A crowd of note-sized boxes on a ring, as a large collection lies, and `apart` boxes scattered around it. */
function ringAndScattered(crowd: number, apart: number, spread: number, seed: number): Box[] {
  const next = random(seed);
  const list: Box[] = [];
  for (let i = 0; i < crowd; i++) {
    const angle = next() * 2 * Math.PI;
    list.push([Math.cos(angle) * 350, Math.sin(angle) * 350, 120 + next() * 80, 40]);
  }
  for (let i = 0; i < apart; i++) list.push([(next() - 0.5) * spread, (next() - 0.5) * spread, 60 + next() * 140, 26 + next() * 14]);
  return list;
}

describe("readableSteps", () => {
  it.each<[string, Box[], number[]]>([
    ["a box alone", [[0, 0, 100, 40]], [1]],
    ["two boxes side by side", [[0, 0, 100, 40], [100, 0, 100, 40]], [1, 1]],
    ["two boxes on one place", [[0, 0, 100, 40], [0, 0, 100, 40]], [0, 0]],
    ["a box two fifths over another", [[0, 0, 100, 40], [60, 0, 100, 40]], [1, 1]],
    ["a box three fifths over another", [[0, 0, 100, 40], [40, 0, 100, 40]], [0, 0]],
    ["a small box over a large one", [[0, 0, 200, 40], [20, 10, 40, 20]], [1, 0]],
    // Two thirds add up to more than the half a box may have over it; each small one is all covered.
    ["two small boxes over a third of a large one each", [[0, 0, 300, 40], [0, 0, 100, 40], [200, 0, 100, 40]], [0, 0, 0]],
    ["two boxes a third over one between them", [[0, 0, 90, 40], [60, 0, 90, 40], [120, 0, 90, 40]], [1, 0, 1]],
  ])("%s", (_name, list, expected) => {
    expect(readable(list)).toEqual(expected);
    expect(byEveryPair(list)).toEqual(expected);
  });

  it.each([
    ["a crowd with boxes around it", ringAndScattered(2000, 300, 3000, 1)],
    ["a thin crowd", ringAndScattered(120, 60, 1200, 2)],
    // Spread this wide, the grid's cells are far larger than a box.
    ["a crowd and boxes scattered far", ringAndScattered(1500, 200, 200_000, 3)],
  ])("decides each box of %s as weighing every pair would", (_name, list) => {
    const found = readable(list);
    expect(found).toEqual(byEveryPair(list));
    // Both kinds occur: the crowd hides its texts, boxes away from it show theirs.
    expect(found.slice(0, 100)).toContain(0);
    expect(found.slice(-100)).toContain(1);
  });

  it("works in many short steps", () => {
    const list = ringAndScattered(5000, 100, 3000, 4);
    let steps = 0;
    const all = readableSteps(boxesOf(list), boundsOf(list));
    while (!all.next().done) steps++;
    expect(steps).toBeGreaterThanOrEqual(list.length / 1000);
  });
});
