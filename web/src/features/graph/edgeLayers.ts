// A large graph's edges stroked off the page's thread: each look in a worker of its own, on a
// canvas of its own, while the page draws the nodes. Laid over each other in the order the
// drawing strokes them, the pictures make the same drawing as stroking them on one canvas.
import type { CompactGraph } from "./compactGraph";
import { EDGE_LOOKS } from "./edgeLooks";
import { drawnLooks, edgesOfLook, type DrawDetail } from "./largeGraphDraw";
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

/** Starts the workers, or answers null where the page cannot have them draw. */
export function drawEdgeLayers(g: CompactGraph, layout: GraphLayout, canvasWidth: number, canvasHeight: number, scale: number, detail: DrawDetail, variable: (name: string) => string): EdgeLayers | null {
  if (workersFailed || typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined" || canvasWidth < 1 || canvasHeight < 1) return null;
  const workers: Worker[] = [];
  const jobs = drawnLooks(detail).map((look) => {
    const edges = edgesOfLook(g, look, detail.hidden);
    const source = new Int32Array(edges.length);
    const target = new Int32Array(edges.length);
    for (let k = 0; k < edges.length; k++) {
      source[k] = g.source[edges[k]];
      target[k] = g.target[edges[k]];
    }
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
