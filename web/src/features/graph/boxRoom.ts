// Which boxes of a large graph leave room to read what is written in them: a crowd of boxes
// lying over each other shows no text, however far one zooms in, while a box off the crowd, or
// in a thin part of it, shows its label wherever it lies. Decided for each box from the boxes
// around it, not for the graph as a whole.

/**
 * A box is readable while the other boxes over it cover at most this share of its area, added
 * up: half a box, say, or two boxes over a quarter of it each.
 */
export const OTHERS_OVER_AT_MOST = 0.5;

/** The side of a cell of the grid that lists the boxes over each cell, in graph units: about a label's height twice. */
const CELL = 64;
/** The grid has at most this many cells a side; a graph spread wider gets wider cells. */
const CELLS_A_SIDE = 512;
/** Boxes gone through between two steps. */
const BOXES_A_STEP = 1000;

export interface Boxes {
  count: number;
  x: ArrayLike<number>;
  y: ArrayLike<number>;
  width: ArrayLike<number>;
  height: ArrayLike<number>;
}

/** 1 for each box that other boxes leave room to read (see OTHERS_OVER_AT_MOST), in steps. */
export function* readableSteps(boxes: Boxes, bounds: { x: number; y: number; width: number; height: number }): Generator<void, Uint8Array, void> {
  const { count, x, y, width, height } = boxes;
  const readable = new Uint8Array(count);
  if (count === 0) return readable;
  const cell = Math.max(CELL, bounds.width / CELLS_A_SIDE, bounds.height / CELLS_A_SIDE);
  const columns = Math.max(1, Math.ceil(bounds.width / cell));
  const rows = Math.max(1, Math.ceil(bounds.height / cell));
  const columnOf = (value: number) => Math.min(columns - 1, Math.max(0, Math.floor((value - bounds.x) / cell)));
  const rowOf = (value: number) => Math.min(rows - 1, Math.max(0, Math.floor((value - bounds.y) / cell)));
  // The boxes over each cell, as one list: those of cell c from start[c] to start[c + 1].
  const start = new Int32Array(columns * rows + 1);
  for (let i = 0; i < count; i++) {
    for (let r = rowOf(y[i]), r1 = rowOf(y[i] + height[i]); r <= r1; r++)
      for (let c = columnOf(x[i]), c1 = columnOf(x[i] + width[i]); c <= c1; c++) start[r * columns + c + 1]++;
    if (i % BOXES_A_STEP === BOXES_A_STEP - 1) yield;
  }
  for (let k = 1; k < start.length; k++) start[k] += start[k - 1];
  const filled = start.slice(0, -1);
  const over = new Int32Array(start[start.length - 1]);
  for (let i = 0; i < count; i++) {
    for (let r = rowOf(y[i]), r1 = rowOf(y[i] + height[i]); r <= r1; r++)
      for (let c = columnOf(x[i]), c1 = columnOf(x[i] + width[i]); c <= c1; c++) over[filled[r * columns + c]++] = i;
    if (i % BOXES_A_STEP === BOXES_A_STEP - 1) yield;
  }
  // The last box each box was weighed against, so a box over several cells counts once.
  const seenBy = new Int32Array(count).fill(-1);
  for (let i = 0; i < count; i++) {
    const left = x[i], top = y[i], right = left + width[i], bottom = top + height[i];
    // Counting stops once the box is known to be unreadable: in a crowd that is after a few.
    const most = OTHERS_OVER_AT_MOST * width[i] * height[i];
    let covered = 0;
    cells: for (let r = rowOf(top), r1 = rowOf(bottom); r <= r1; r++) {
      for (let c = columnOf(left), c1 = columnOf(right); c <= c1; c++) {
        const cellIndex = r * columns + c;
        for (let k = start[cellIndex]; k < start[cellIndex + 1]; k++) {
          const j = over[k];
          if (j === i || seenBy[j] === i) continue;
          seenBy[j] = i;
          const w = Math.min(right, x[j] + width[j]) - Math.max(left, x[j]);
          const h = Math.min(bottom, y[j] + height[j]) - Math.max(top, y[j]);
          if (w > 0 && h > 0) covered += w * h;
          if (covered > most) break cells;
        }
      }
    }
    readable[i] = covered <= most ? 1 : 0;
    if (i % BOXES_A_STEP === BOXES_A_STEP - 1) yield;
  }
  return readable;
}
