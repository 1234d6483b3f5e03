// Strokes one look's edges of a large graph on a canvas of its own and hands the picture back
// (see edgeLayers.ts).
import { EDGE_LOOKS } from "./edgeLooks";
import { runAtOnce } from "./frameSteps";
import type { EdgeLayerJob } from "./edgeLayers";
import { startDrawing, strokeEdges } from "./largeGraphDraw";

self.onmessage = (event: MessageEvent<EdgeLayerJob>) => {
  const job = event.data;
  const canvas = new OffscreenCanvas(job.canvasWidth, job.canvasHeight);
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2d canvas in the worker");
  startDrawing(ctx, job.bounds, job.scale);
  const edges = new Int32Array(job.source.length);
  for (let k = 0; k < edges.length; k++) edges[k] = k;
  const g = { x: job.x, y: job.y, source: job.source, target: job.target };
  const layout = { width: job.width, height: job.height };
  const steps = strokeEdges(ctx, g, layout, job.scale, EDGE_LOOKS[job.look], edges, { variable: (name) => job.colours[name] }, job.arrows);
  runAtOnce(steps);
  const picture = canvas.transferToImageBitmap();
  self.postMessage(picture, { transfer: [picture] });
};
