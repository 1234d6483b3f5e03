// Paints a large graph into one canvas: edges as straight lines under the nodes, nodes as their
// boxes with glyph and label where the boxes leave room to read them. Panning then moves one picture instead of thousands of elements.
import { NOTE_KIND, type CompactGraph } from "./compactGraph";
import { arrowPath, EDGE_LOOKS, type EdgeLook } from "./edgeLooks";
import type { HiddenParts } from "./hiddenParts";
import { edgeEnds, type Bounds, type GraphLayout } from "./largeGraphLayout";
import { BORDER, nodeBoxOf, NOTE_BOX, PICTURE, RADIUS } from "./nodeBox";
import { COLOURS } from "./nodeColours";

const BATCHES = 64;

/** The page's canvas or a worker's: both draw alike. */
export type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** The ends of the k-th edge of a list: x1, y1, x2, y2 in graph units. */
export type EdgeEndsOf = (k: number) => [number, number, number, number];

/** The ends of these edges of the graph, in their order. */
export const endsOfEdges = (g: CompactGraph, layout: GraphLayout, edges: ArrayLike<number>): EdgeEndsOf => (k) => edgeEnds(g, layout, edges[k]);

/** How many canvas pixels one graph unit gets: one per screen pixel at the given zoom, within a memory budget. */
export function canvasScale(bounds: Bounds, screenPixelsPerUnit: number): number {
  const MAX_SIDE = 8192;
  const MAX_PIXELS = 8_000_000;
  const area = Math.max(1, bounds.width * bounds.height);
  return Math.min(screenPixelsPerUnit, MAX_SIDE / Math.max(1, bounds.width, bounds.height), Math.sqrt(MAX_PIXELS / area));
}

export interface DrawStyle {
  light: boolean;
  family: string;
  /** The value of a CSS variable on the page's root element. */
  variable: (name: string) => string;
}

/** What one drawing of a large graph holds beside its nodes and still edges. */
export interface DrawDetail {
  hidden: HiddenParts;
  /** Arrowheads at the target end of every edge whose target is readable (GraphLayout's `readable`). */
  arrows: boolean;
  /** Animated edges are left out: the dash layer draws them, moving. */
  withoutAnimated: boolean;
}

/** Whether the k-th edge of a list gets its arrowhead. */
export type ArrowedOf = (k: number) => boolean;

/** Which of these edges get an arrowhead when arrows are drawn at all: those ending at a readable node. */
export function arrowedOf(g: CompactGraph, layout: Pick<GraphLayout, "readable">, edges: ArrayLike<number>, arrows: boolean): ArrowedOf | null {
  return arrows ? (k) => layout.readable[g.target[edges[k]]] === 1 : null;
}

/** Edge e's indices of kind `look.kind` that are shown, in order. */
export function edgesOfLook(g: CompactGraph, look: EdgeLook, hidden: HiddenParts, keep?: (e: number) => boolean): number[] {
  const out: number[] = [];
  for (let e = 0; e < g.edgeCount; e++) if (g.edgeKinds[e] === look.kind && !hidden.edges[e] && (!keep || keep(e))) out.push(e);
  return out;
}

/** Nodes drawn between two steps of a drawing made in steps. */
const NODES_A_STEP = 400;

/**
 * Strokes `count` edges of one look, whose ends `ends` gives, in a few batched paths (see
 * drawGraphSteps), and fills the arrowheads of those `arrowed` names; a step after each path.
 */
export function* strokeEdges(ctx: Context2D, count: number, ends: EdgeEndsOf, scale: number, look: EdgeLook, style: Pick<DrawStyle, "variable">, arrowed: ArrowedOf | null) {
  ctx.strokeStyle = style.variable(look.variable);
  // A line at most one screen pixel wide is drawn as a hairline, far faster than a stroke's
  // outline: thinner ones keep their share of colour, wider ones are drawn one pixel wide.
  const screenWidth = look.width * scale;
  ctx.lineWidth = Math.min(look.width, 1 / scale);
  ctx.globalAlpha = Math.min(1, screenWidth);
  for (let batch = 0; batch < Math.min(BATCHES, count); batch++) {
    ctx.beginPath();
    for (let k = batch; k < count; k += BATCHES) {
      const [x1, y1, x2, y2] = ends(k);
      ctx.moveTo(x1, y1);
      ctx.lineTo(x2, y2);
    }
    ctx.stroke();
    yield;
  }
  ctx.globalAlpha = 1;
  if (!arrowed || count === 0) return;
  const dash = ctx.getLineDash();
  ctx.setLineDash([]);
  ctx.fillStyle = ctx.strokeStyle = style.variable(look.arrowVariable);
  ctx.lineWidth = look.width * 0.625;
  ctx.lineJoin = "round";
  for (let batch = 0; batch < Math.min(BATCHES, count); batch++) {
    ctx.beginPath();
    for (let k = batch; k < count; k += BATCHES) if (arrowed(k)) arrowPath(ctx, ends(k), look.width);
    ctx.fill();
    ctx.stroke();
    yield;
  }
  ctx.setLineDash(dash);
}

/**
 * Paints the graph in short steps, so a large drawing never holds the window for long: each
 * `next()` draws a little more. Meant for a canvas nobody sees until the last step.
 */
export function* drawGraphSteps(ctx: CanvasRenderingContext2D, g: CompactGraph, layout: GraphLayout, scale: number, style: DrawStyle, detail: DrawDetail): Generator<void, void, void> {
  startDrawing(ctx, layout.bounds, scale);
  // Where translucent edges cross their colours add up, as the component's edges do; within one
  // stroke they would not. One stroke per edge is slow, so each stroke takes every BATCHES-th
  // edge of a kind: edges of one stroke rarely meet, and there are few strokes.
  for (const look of drawnLooks(detail)) {
    const edges = edgesOfLook(g, look, detail.hidden);
    yield* strokeEdges(ctx, edges.length, endsOfEdges(g, layout, edges), scale, look, style, arrowedOf(g, layout, edges, detail.arrows));
  }
  yield* drawNodeSteps(ctx, g, layout, style, detail);
}

/** Clears the canvas and maps graph units onto it at `scale`, the bounds' corner at its own. */
export function startDrawing(ctx: Context2D, bounds: Bounds, scale: number) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.setTransform(scale, 0, 0, scale, -bounds.x * scale, -bounds.y * scale);
}

/** The edge looks a drawing strokes, in the order it strokes them. */
export function drawnLooks(detail: DrawDetail): EdgeLook[] {
  return EDGE_LOOKS.filter((look) => !(look.animated && detail.withoutAnimated));
}

/** The nodes of drawGraphSteps, over whatever is on the canvas, in steps. */
export function* drawNodeSteps(ctx: CanvasRenderingContext2D, g: CompactGraph, layout: GraphLayout, style: DrawStyle, detail: DrawDetail): Generator<void, void, void> {
  ctx.globalAlpha = 1;
  // Boxes, then glyphs, then labels, each pass grouped by kind: the canvas then changes its font
  // and colours a few times instead of at every node.
  const appearance = style.light ? "light" : "dark";
  ctx.textBaseline = "middle";
  ctx.lineWidth = 1;
  const pictures: number[] = [];
  for (const isNote of [true, false]) {
    const colours = COLOURS[isNote ? "note" : "other"][appearance];
    const box = nodeBoxOf(isNote);
    const nodes: number[] = [];
    for (let i = 0; i < g.nodeCount; i++) if ((g.kinds[i] === NOTE_KIND) === isNote && !detail.hidden.nodes[i]) nodes.push(i);
    ctx.fillStyle = colours.background;
    ctx.strokeStyle = colours.border;
    for (let k = 0; k < nodes.length; k++) {
      const i = nodes[k];
      ctx.beginPath();
      ctx.roundRect(g.x[i] + 0.5, g.y[i] + 0.5, layout.width[i] - 1, layout.height[i] - 1, RADIUS);
      ctx.fill();
      ctx.stroke();
      if (k % NODES_A_STEP === NODES_A_STEP - 1) yield;
    }
    const plain = nodes.filter((i) => !(isNote && g.images.has(i)) && layout.readable[i]);
    if (isNote) pictures.push(...nodes.filter((i) => g.images.has(i)));
    ctx.fillStyle = colours.text;
    ctx.globalAlpha = 0.6;
    ctx.font = `${box.weight} ${box.glyphFont}px ${style.family}`;
    for (let k = 0; k < plain.length; k++) {
      const i = plain[k];
      ctx.fillText(box.glyph, g.x[i] + BORDER + box.padX, g.y[i] + layout.height[i] / 2);
      if (k % NODES_A_STEP === NODES_A_STEP - 1) yield;
    }
    ctx.globalAlpha = 1;
    ctx.font = `${box.weight} ${box.font}px ${style.family}`;
    for (let k = 0; k < plain.length; k++) {
      const i = plain[k];
      ctx.fillText(g.labels[i], g.x[i] + layout.labelX[i], g.y[i] + layout.height[i] / 2);
      if (k % NODES_A_STEP === NODES_A_STEP - 1) yield;
    }
  }

  // The picture variant without its picture: at this size only the label strip can be read.
  const strip = 20;
  ctx.font = `${NOTE_BOX.weight} ${PICTURE.labelFont}px ${style.family}`;
  for (const i of pictures) {
    ctx.fillStyle = "rgba(0,0,0,0.7)";
    ctx.fillRect(g.x[i] + BORDER, g.y[i] + BORDER + PICTURE.height - strip, PICTURE.width, strip);
    if (!layout.readable[i]) continue;
    ctx.fillStyle = "#fff";
    ctx.fillText(g.labels[i], g.x[i] + BORDER + 8, g.y[i] + BORDER + PICTURE.height - strip / 2, PICTURE.width - 16);
  }
}

/** The shown animated edges that cross `area` (graph units), by look. */
export function animatedEdgesIn(g: CompactGraph, layout: GraphLayout, area: Bounds, hidden: HiddenParts): Map<EdgeLook, number[]> {
  const right = area.x + area.width;
  const bottom = area.y + area.height;
  const crosses = (e: number) => {
    const [x1, y1, x2, y2] = edgeEnds(g, layout, e);
    return Math.max(x1, x2) >= area.x && Math.min(x1, x2) <= right && Math.max(y1, y2) >= area.y && Math.min(y1, y2) <= bottom;
  };
  const out = new Map<EdgeLook, number[]>();
  for (const look of EDGE_LOOKS) if (look.animated) out.set(look, edgesOfLook(g, look, hidden, crosses));
  return out;
}

/**
 * Draws these animated edges over `area` (graph units), dashed as the component's animated
 * edges are, the dash moved on by `offset`, with their arrowheads when `arrows` is set (at
 * readable nodes); in steps.
 */
export function* drawDashSteps(ctx: CanvasRenderingContext2D, g: CompactGraph, layout: GraphLayout, area: Bounds, scale: number, offset: number, style: DrawStyle, edges: Map<EdgeLook, number[]>, arrows: boolean): Generator<void, void, void> {
  startDrawing(ctx, area, scale);
  ctx.setLineDash(DASH);
  ctx.lineDashOffset = offset;
  for (const [look, list] of edges) yield* strokeEdges(ctx, list.length, endsOfEdges(g, layout, list), scale, look, style, arrowedOf(g, layout, list, arrows));
  ctx.setLineDash([]);
}

/** The component's dash: five units drawn, five left out. */
const DASH = [5, 5];
