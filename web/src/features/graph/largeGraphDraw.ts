// Paints a large graph into one canvas: edges as straight lines under the nodes, nodes as their
// boxes with glyph and label. Panning then moves one picture instead of thousands of elements.
import { CONNECTION_KIND, ENTITY_KIND, NOTE_EDGE, NOTE_KIND, TAG_KIND, type CompactGraph } from "./compactGraph";
import { boxStyle, edgeEnds, PICTURE, type Bounds, type GraphLayout } from "./largeGraphLayout";
import { COLOURS } from "./nodeColours";

// Each edge kind's colour variable (the theme style element defines them) and width.
const EDGE_STROKES: { kind: number; variable: string; width: number }[] = [
  { kind: TAG_KIND, variable: "--graph-edge-tag", width: 1.5 },
  { kind: ENTITY_KIND, variable: "--graph-edge-entity", width: 1.5 },
  { kind: CONNECTION_KIND, variable: "--graph-edge-entity", width: 1 },
  { kind: NOTE_EDGE, variable: "--graph-edge-note", width: 2 },
];

const RADIUS = 12;

/** How many canvas pixels one graph unit gets: sharp up to twice the zoom the fit shows, within a memory budget. */
export function canvasScale(bounds: Bounds, pixelRatio: number): number {
  const MAX_SIDE = 8192;
  const MAX_PIXELS = 8_000_000;
  const area = Math.max(1, bounds.width * bounds.height);
  return Math.min(2 * pixelRatio, MAX_SIDE / Math.max(1, bounds.width, bounds.height), Math.sqrt(MAX_PIXELS / area));
}

function roundedBox(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number) {
  const r = Math.min(RADIUS, w / 2, h / 2);
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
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

  // One path per edge kind: four strokes for all edges.
  for (const stroke of EDGE_STROKES) {
    ctx.beginPath();
    for (let e = 0; e < g.edgeCount; e++) {
      if (g.edgeKinds[e] !== stroke.kind) continue;
      const [x1, y1, x2, y2] = edgeEnds(g, layout, e);
      ctx.moveTo(x1, y1);
      ctx.lineTo(x2, y2);
    }
    ctx.strokeStyle = style.variable(stroke.variable);
    ctx.lineWidth = stroke.width;
    ctx.stroke();
  }

  const appearance = style.light ? "light" : "dark";
  ctx.textBaseline = "middle";
  ctx.lineWidth = 1;
  let font = "";
  const setFont = (next: string) => {
    if (next !== font) ctx.font = font = next;
  };
  for (let i = 0; i < g.nodeCount; i++) {
    const kind = g.kinds[i];
    const isNote = kind === NOTE_KIND;
    const colours = COLOURS[isNote ? "note" : "other"][appearance];
    const x = g.x[i];
    const y = g.y[i];
    const w = layout.width[i];
    const h = layout.height[i];
    roundedBox(ctx, x + 0.5, y + 0.5, w - 1, h - 1);
    ctx.fillStyle = colours.background;
    ctx.fill();
    ctx.strokeStyle = colours.border;
    ctx.stroke();
    const box = boxStyle(kind);
    if (isNote && g.images.has(i)) {
      // The picture variant without its picture: at this size only the label strip can be read.
      const strip = 20;
      ctx.fillStyle = "rgba(0,0,0,0.7)";
      ctx.fillRect(x + 1, y + 1 + PICTURE.height - strip, PICTURE.width, strip);
      setFont(`${box.weight} 10px ${style.family}`);
      ctx.fillStyle = "#fff";
      ctx.fillText(g.labels[i], x + 9, y + 1 + PICTURE.height - strip / 2, PICTURE.width - 16);
      continue;
    }
    const middle = y + h / 2;
    ctx.fillStyle = colours.text;
    ctx.globalAlpha = 0.6;
    setFont(`${box.weight} ${box.glyphFont}px ${style.family}`);
    ctx.fillText(box.glyph, x + 1 + box.padX, middle);
    ctx.globalAlpha = 1;
    setFont(`${box.weight} ${box.font}px ${style.family}`);
    ctx.fillText(g.labels[i], x + layout.labelX[i], middle);
  }
}
