// Paints a large graph into one canvas: edges as straight lines under the nodes, nodes as their
// boxes with glyph and label. Panning then moves one picture instead of thousands of elements.
import { CONNECTION_KIND, ENTITY_KIND, NOTE_EDGE, NOTE_KIND, TAG_KIND, type CompactGraph } from "./compactGraph";
import { boxStyle, edgeEnds, NOTE_BOX, PICTURE, type Bounds, type GraphLayout } from "./largeGraphLayout";
import { COLOURS } from "./nodeColours";

// Each edge kind's colour variable (the theme style element defines them) and width.
const EDGE_STROKES: { kind: number; variable: string; width: number }[] = [
  { kind: TAG_KIND, variable: "--graph-edge-tag", width: 1.5 },
  { kind: ENTITY_KIND, variable: "--graph-edge-entity", width: 1.5 },
  { kind: CONNECTION_KIND, variable: "--graph-edge-entity", width: 1 },
  { kind: NOTE_EDGE, variable: "--graph-edge-note", width: 2 },
];

const RADIUS = 12;
const BATCHES = 64;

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

export function drawGraph(ctx: CanvasRenderingContext2D, g: CompactGraph, layout: GraphLayout, scale: number, style: DrawStyle) {
  const { bounds } = layout;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.setTransform(scale, 0, 0, scale, -bounds.x * scale, -bounds.y * scale);

  // Where translucent edges cross their colours add up, as the component's edges do; within one
  // stroke they would not. One stroke per edge is slow, so each stroke takes every BATCHES-th
  // edge of a kind: edges of one stroke rarely meet, and there are few strokes.
  for (const stroke of EDGE_STROKES) {
    const ofKind: number[] = [];
    for (let e = 0; e < g.edgeCount; e++) if (g.edgeKinds[e] === stroke.kind) ofKind.push(e);
    ctx.strokeStyle = style.variable(stroke.variable);
    // A line at most one screen pixel wide is drawn as a hairline, far faster than a stroke's
    // outline: thinner ones keep their share of colour, wider ones are drawn one pixel wide.
    const screenWidth = stroke.width * scale;
    ctx.lineWidth = Math.min(stroke.width, 1 / scale);
    ctx.globalAlpha = Math.min(1, screenWidth);
    for (let batch = 0; batch < Math.min(BATCHES, ofKind.length); batch++) {
      ctx.beginPath();
      for (let k = batch; k < ofKind.length; k += BATCHES) {
        const [x1, y1, x2, y2] = edgeEnds(g, layout, ofKind[k]);
        ctx.moveTo(x1, y1);
        ctx.lineTo(x2, y2);
      }
      ctx.stroke();
    }
  }

  ctx.globalAlpha = 1;
  // Boxes, then glyphs, then labels, each pass grouped by kind: the canvas then changes its font
  // and colours a few times instead of at every node.
  const appearance = style.light ? "light" : "dark";
  ctx.textBaseline = "middle";
  ctx.lineWidth = 1;
  const pictures: number[] = [];
  for (const isNote of [true, false]) {
    const colours = COLOURS[isNote ? "note" : "other"][appearance];
    const box = boxStyle(isNote ? NOTE_KIND : TAG_KIND);
    const nodes: number[] = [];
    for (let i = 0; i < g.nodeCount; i++) if ((g.kinds[i] === NOTE_KIND) === isNote) nodes.push(i);
    ctx.fillStyle = colours.background;
    ctx.strokeStyle = colours.border;
    for (const i of nodes) {
      ctx.beginPath();
      ctx.roundRect(g.x[i] + 0.5, g.y[i] + 0.5, layout.width[i] - 1, layout.height[i] - 1, RADIUS);
      ctx.fill();
      ctx.stroke();
    }
    const plain = nodes.filter((i) => !(isNote && g.images.has(i)));
    if (isNote) pictures.push(...nodes.filter((i) => g.images.has(i)));
    ctx.fillStyle = colours.text;
    ctx.globalAlpha = 0.6;
    ctx.font = `${box.weight} ${box.glyphFont}px ${style.family}`;
    for (const i of plain) ctx.fillText(box.glyph, g.x[i] + 1 + box.padX, g.y[i] + layout.height[i] / 2);
    ctx.globalAlpha = 1;
    ctx.font = `${box.weight} ${box.font}px ${style.family}`;
    for (const i of plain) ctx.fillText(g.labels[i], g.x[i] + layout.labelX[i], g.y[i] + layout.height[i] / 2);
  }

  // The picture variant without its picture: at this size only the label strip can be read.
  const strip = 20;
  ctx.font = `${NOTE_BOX.weight} 10px ${style.family}`;
  for (const i of pictures) {
    ctx.fillStyle = "rgba(0,0,0,0.7)";
    ctx.fillRect(g.x[i] + 1, g.y[i] + 1 + PICTURE.height - strip, PICTURE.width, strip);
    ctx.fillStyle = "#fff";
    ctx.fillText(g.labels[i], g.x[i] + 9, g.y[i] + 1 + PICTURE.height - strip / 2, PICTURE.width - 16);
  }
}
