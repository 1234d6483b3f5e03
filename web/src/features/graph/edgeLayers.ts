// A large graph's edges stroked off the page's thread: each look in a worker of its own, on a
// canvas of its own, while the page draws the nodes. Laid over each other in the order the
// drawing strokes them, the pictures make the same drawing as stroking them on one canvas.
import { NOTE_EDGE, type CompactGraph } from "./compactGraph";
import { EDGE_LOOKS } from "./edgeLooks";
import type { HiddenParts } from "./hiddenParts";
import { drawnLooks, type DrawDetail } from "./largeGraphDraw";
import type { Bounds, GraphLayout } from "./largeGraphLayout";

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
  arrows: boolean;
  x: Float64Array;
  y: Float64Array;
  width: Float32Array;
  height: Float32Array;
  /** The ends of the look's shown edges, as node indices. */
  source: Int32Array;
  target: Int32Array;
}

// Once a worker failed, the page strokes the edges itself from then on.
let workersFailed = false;

export interface EdgeLayers {
  /** Each drawn look's picture, in stroking order. */
  pictures: Promise<ImageBitmap[]>;
  stop: () => void;
}

/** The ends of the shown edges, by kind, in order: one pass over the edges. */
function shownEnds(g: CompactGraph, hidden: HiddenParts): { source: Int32Array; target: Int32Array }[] {
  const counts = new Int32Array(NOTE_EDGE + 1);
  for (let e = 0; e < g.edgeCount; e++) if (!hidden.edges[e]) counts[g.edgeKinds[e]]++;
  const ends = Array.from(counts, (count) => ({ source: new Int32Array(count), target: new Int32Array(count) }));
  const filled = new Int32Array(NOTE_EDGE + 1);
  for (let e = 0; e < g.edgeCount; e++) {
    if (hidden.edges[e]) continue;
    const kind = g.edgeKinds[e];
    const k = filled[kind]++;
    ends[kind].source[k] = g.source[e];
    ends[kind].target[k] = g.target[e];
  }
  return ends;
}

/** Starts the workers, or answers null where the page cannot have them draw. */
export function drawEdgeLayers(g: CompactGraph, layout: GraphLayout, canvasWidth: number, canvasHeight: number, scale: number, detail: DrawDetail, variable: (name: string) => string): EdgeLayers | null {
  if (workersFailed || typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined" || canvasWidth < 1 || canvasHeight < 1) return null;
  const workers: Worker[] = [];
  const ends = shownEnds(g, detail.hidden);
  const jobs = drawnLooks(detail).map((look) => {
    const { source, target } = ends[look.kind];
    const job: EdgeLayerJob = {
      canvasWidth,
      canvasHeight,
      bounds: layout.bounds,
      scale,
      look: EDGE_LOOKS.indexOf(look),
      colours: { [look.variable]: variable(look.variable), [look.arrowVariable]: variable(look.arrowVariable) },
      arrows: detail.arrows,
      x: g.x,
      y: g.y,
      width: layout.width,
      height: layout.height,
      source,
      target,
    };
    return job;
  });
  const pictures = Promise.all(
    jobs.map(
      (job) =>
        new Promise<ImageBitmap>((resolve, reject) => {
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
          worker.postMessage(job, [job.source.buffer, job.target.buffer]);
        }),
    ),
  );
  return { pictures, stop: () => workers.forEach((worker) => worker.terminate()) };
}
