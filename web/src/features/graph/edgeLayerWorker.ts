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
  const { ends, arrowed } = job;
  const endsOf = (k: number): [number, number, number, number] => [ends[4 * k], ends[4 * k + 1], ends[4 * k + 2], ends[4 * k + 3]];
  const arrowedOf = arrowed && ((k: number) => arrowed[k] === 1);
  const steps = strokeEdges(ctx, ends.length / 4, endsOf, job.scale, EDGE_LOOKS[job.look], { variable: (name) => job.colours[name] }, arrowedOf);
  runAtOnce(steps);
  const picture = canvas.transferToImageBitmap();
  self.postMessage(picture, { transfer: [picture] });
};
