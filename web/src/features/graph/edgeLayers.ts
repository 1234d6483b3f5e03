// A large graph's edges stroked off the page's thread: each look in a worker of its own, on a
// canvas of its own, while the page draws the nodes. Laid over each other in the order the
// drawing strokes them, the pictures make the same drawing as stroking them on one canvas.
import { NOTE_EDGE, type CompactGraph } from "./compactGraph";
import { EDGE_LOOKS } from "./edgeLooks";
import type { HiddenParts } from "./hiddenParts";
import { drawnLooks, type DrawDetail } from "./largeGraphDraw";
import { runInFrames } from "./frameSteps";
import { edgeEnds, type Bounds, type GraphLayout } from "./largeGraphLayout";

/** What a worker is given to stroke one look's edges with. */
export interface EdgeLayerJob {
  canvasWidth: number;
  canvasHeight: number;
  bounds: Bounds;
  scale: number;
  /** Index in EDGE_LOOKS. */
  look: number;
  /** The look's colour variables' values. */
  colours: Record<string, string>;
  /** 1 for each of the edges that gets its arrowhead (see DrawDetail's `arrows`); null: none does. */
  arrowed: Uint8Array | null;
  /** The look's shown edges' ends, four numbers an edge (see edgeEnds): all a worker reads of the graph. */
  ends: Float64Array;
}

// Once a worker failed, the page strokes the edges itself from then on.
let workersFailed = false;

export interface EdgeLayers {
  /** Each drawn look's picture, in stroking order. */
  pictures: Promise<ImageBitmap[]>;
  stop: () => void;
}

/** Edges whose ends are gathered between two steps. */
const EDGES_A_STEP = 20_000;

interface ShownEnds {
  ends: Float64Array[];
  /** Whether each edge ends at a readable node, by kind in the same order. */
  readableEnd: Uint8Array[];
}

/** The ends of the shown edges, by kind, in order: four numbers an edge; in steps. */
function* shownEndsSteps(g: CompactGraph, layout: GraphLayout, hidden: HiddenParts): Generator<void, ShownEnds, void> {
  const counts = new Int32Array(NOTE_EDGE + 1);
  for (let e = 0; e < g.edgeCount; e++) if (!hidden.edges[e]) counts[g.edgeKinds[e]]++;
  const ends = Array.from(counts, (count) => new Float64Array(4 * count));
  const readableEnd = Array.from(counts, (count) => new Uint8Array(count));
  const filled = new Int32Array(NOTE_EDGE + 1);
  for (let e = 0; e < g.edgeCount; e++) {
    if (e % EDGES_A_STEP === EDGES_A_STEP - 1) yield;
    if (hidden.edges[e]) continue;
    const kind = g.edgeKinds[e];
    const [x1, y1, x2, y2] = edgeEnds(g, layout, e);
    const list = ends[kind];
    readableEnd[kind][filled[kind]] = layout.readable[g.target[e]];
    const k = 4 * filled[kind]++;
    list[k] = x1;
    list[k + 1] = y1;
    list[k + 2] = x2;
    list[k + 3] = y2;
  }
  return { ends, readableEnd };
}

/** One look's picture, stroked by a worker of its own. */
function strokeInWorker(job: EdgeLayerJob, workers: Worker[]): Promise<ImageBitmap> {
  return new Promise<ImageBitmap>((resolve, reject) => {
    const worker = new Worker(new URL("./edgeLayerWorker.ts", import.meta.url), { type: "module" });
    workers.push(worker);
    worker.onmessage = (event: MessageEvent<ImageBitmap>) => {
      worker.terminate();
      resolve(event.data);
    };
    worker.onerror = (event) => {
      workersFailed = true;
      worker.terminate();
      reject(new Error(`edge worker: ${event.message}`));
    };
    // Handed over, not copied: a copy of a large graph's arrays for each worker held the frame
    // that began the drawing for tens of milliseconds.
    worker.postMessage(job, job.arrowed ? [job.ends.buffer, job.arrowed.buffer] : [job.ends.buffer]);
  });
}

/**
 * Gathers the edges' ends on the next frames, then starts the workers; answers null where the
 * page cannot have them draw.
 */
export function drawEdgeLayers(g: CompactGraph, layout: GraphLayout, canvasWidth: number, canvasHeight: number, scale: number, detail: DrawDetail, variable: (name: string) => string): EdgeLayers | null {
  if (workersFailed || typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined" || canvasWidth < 1 || canvasHeight < 1) return null;
  const workers: Worker[] = [];
  let stopped = false;
  let stopEnds = () => {};
  const gathered = new Promise<ShownEnds>((resolve) => (stopEnds = runInFrames(shownEndsSteps(g, layout, detail.hidden), resolve)));
  const pictures = gathered.then(({ ends, readableEnd }) =>
    stopped
      ? []
      : Promise.all(
          drawnLooks(detail).map((look) =>
            strokeInWorker(
              {
                canvasWidth,
                canvasHeight,
                bounds: layout.bounds,
                scale,
                look: EDGE_LOOKS.indexOf(look),
                colours: { [look.variable]: variable(look.variable), [look.arrowVariable]: variable(look.arrowVariable) },
                arrowed: detail.arrows ? readableEnd[look.kind] : null,
                ends: ends[look.kind],
              },
              workers,
            ),
          ),
        ),
  );
  return {
    pictures,
    stop: () => {
      stopped = true;
      stopEnds();
      workers.forEach((worker) => worker.terminate());
    },
  };
}
