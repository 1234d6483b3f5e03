// Where each node of a large graph is drawn and how big its box is, worked out from the node
// box sizes GraphNode draws with, so a node lifted out of the drawing onto the component lands
// where its drawing was; plus finding the node or edge under a point.
import { NOTE_KIND, type CompactGraph } from "./compactGraph";
import { BORDER, GLYPH_GAP, nodeBoxOf, PICTURE, type NodeBox } from "./nodeBox";
import { NOTHING_HIDDEN, type HiddenParts } from "./hiddenParts";
import { runAtOnce } from "./frameSteps";
import { readableSteps } from "./boxRoom";

function boxStyle(kind: number): NodeBox {
  return nodeBoxOf(kind === NOTE_KIND);
}

/** The width of a text and the height of its line, in CSS pixels. */
export type Measure = (text: string, size: number, weight: number) => { width: number; line: number };

export interface Bounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface GraphLayout {
  width: Float32Array;
  height: Float32Array;
  /** Where the label starts, from the box's left edge (glyph variant only). */
  labelX: Float32Array;
  bounds: Bounds;
  /** 1 for each node whose box the others leave room to read (boxRoom.ts): its glyph, label and the arrowheads ending at it are drawn. */
  readable: Uint8Array;
}

/** Boxes laid out between two steps of a layout made in steps. */
const NODES_A_STEP = 500;

export function layoutGraph(g: CompactGraph, measure: Measure): GraphLayout {
  return runAtOnce(layoutSteps(g, measure));
}

/**
 * layoutGraph in steps, a few hundred boxes a step, so the measuring of a large graph's labels,
 * the laying out of its boxes and the weighing of the room they leave do not hold the window.
 */
export function* layoutSteps(g: CompactGraph, measure: Measure): Generator<void, GraphLayout, void> {
  const count = g.nodeCount;
  const width = new Float32Array(count);
  const height = new Float32Array(count);
  const labelX = new Float32Array(count);
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (let i = 0; i < count; i++) {
    const kind = g.kinds[i];
    if (kind === NOTE_KIND && g.images.has(i)) {
      width[i] = PICTURE.width + 2 * BORDER;
      height[i] = PICTURE.height + 2 * BORDER;
    } else {
      const style = boxStyle(kind);
      const glyph = measure(style.glyph, style.glyphFont, style.weight);
      const label = measure(g.labels[i], style.font, style.weight);
      labelX[i] = BORDER + style.padX + glyph.width + GLYPH_GAP;
      width[i] = labelX[i] + label.width + style.padX + BORDER;
      height[i] = 2 * (BORDER + style.padY) + Math.max(label.line, style.glyphFont);
    }
    minX = Math.min(minX, g.x[i]);
    minY = Math.min(minY, g.y[i]);
    maxX = Math.max(maxX, g.x[i] + width[i]);
    maxY = Math.max(maxY, g.y[i] + height[i]);
    if (i % NODES_A_STEP === NODES_A_STEP - 1) yield;
  }
  if (count === 0) minX = minY = maxX = maxY = 0;
  const bounds = { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
  const readable = yield* readableSteps({ count, x: g.x, y: g.y, width, height }, bounds);
  return { width, height, labelX, bounds, readable };
}

/** An edge runs straight from its source's right side to its target's left side, where the handles sit. */
export function edgeEnds(g: Pick<CompactGraph, "x" | "y" | "source" | "target">, layout: Pick<GraphLayout, "width" | "height">, e: number): [number, number, number, number] {
  const s = g.source[e];
  const t = g.target[e];
  return [g.x[s] + layout.width[s], g.y[s] + layout.height[s] / 2, g.x[t], g.y[t] + layout.height[t] / 2];
}

/**
 * The topmost shown node (the last drawn) whose box holds the point, or -1; with `sides`, the
 * boxes reach that far out on the left and the right, where their handles stand out of them.
 */
export function nodeAt(g: CompactGraph, layout: GraphLayout, x: number, y: number, hidden: HiddenParts = NOTHING_HIDDEN, sides = 0): number {
  for (let i = g.nodeCount - 1; i >= 0; i--) {
    if (hidden.nodes[i]) continue;
    const dx = x - g.x[i];
    const dy = y - g.y[i];
    if (dx >= -sides && dy >= 0 && dx <= layout.width[i] + sides && dy <= layout.height[i]) return i;
  }
  return -1;
}

/**
 * The shown nodes whose link-ending handle (the middle of the box's left side) lies within
 * `reach` of the point, nearest first, at most `most` of them.
 */
export function handlesNear(g: CompactGraph, layout: GraphLayout, x: number, y: number, reach: number, most: number, hidden: HiddenParts = NOTHING_HIDDEN): number[] {
  const found: { i: number; distance: number }[] = [];
  const limit = reach * reach;
  for (let i = 0; i < g.nodeCount; i++) {
    if (hidden.nodes[i]) continue;
    const dx = x - g.x[i];
    const dy = y - (g.y[i] + layout.height[i] / 2);
    const distance = dx * dx + dy * dy;
    if (distance <= limit) found.push({ i, distance });
  }
  found.sort((a, b) => a.distance - b.distance);
  return found.slice(0, most).map((f) => f.i);
}

/** The shown edge nearest to the point within `reach`, or -1. */
export function edgeAt(g: CompactGraph, layout: GraphLayout, x: number, y: number, reach: number, hidden: HiddenParts = NOTHING_HIDDEN): number {
  let best = -1;
  let bestDistance = reach * reach;
  for (let e = 0; e < g.edgeCount; e++) {
    if (hidden.edges[e]) continue;
    const [x1, y1, x2, y2] = edgeEnds(g, layout, e);
    const dx = x2 - x1;
    const dy = y2 - y1;
    const length = dx * dx + dy * dy;
    const along = length === 0 ? 0 : Math.max(0, Math.min(1, ((x - x1) * dx + (y - y1) * dy) / length));
    const px = x1 + along * dx - x;
    const py = y1 + along * dy - y;
    const distance = px * px + py * py;
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = e;
    }
  }
  return best;
}

let measuring: CanvasRenderingContext2D | null | undefined;

/** Texts measured while one view is open, by size and weight, then text: each rebuild of the model lays the graph out again. */
export type MeasuredTexts = Map<number, Map<string, { width: number; line: number }>>;

/**
 * Texts whose width is that of their words, each measured once, and of the spaces between, with
 * the kerning of each space with its neighbours: one line of Latin script whose words begin with
 * a letter or figure and end with one or with . , ! ? or ', single spaces between. Inter gives
 * brackets, dashes and other marks forms that follow capitals also across a space, and turns
 * an x between figures into a multiplication sign, so such texts are measured whole.
 */
const BY_WORDS = (() => {
  const edge = "[0-9A-Za-z\\u00c0-\\u00d6\\u00d8-\\u00f6\\u00f8-\\u024f]";
  const word = `${edge}(?:[\\u0021-\\u007e\\u00a1-\\u024f]*${edge})?[.,!?']?`;
  return new RegExp(`^${word}(?: ${word})*$`);
})();
const FIGURE_TIMES = /\d\s*[xX]\s*\d/;
const BY_WORDS_FROM = 12;

const FIGURES = /^[0-9]{3,}$/;

/**
 * A word's width from widths of whole texts: a number's from its figures' and their pairs' (a
 * number is often the one word of a label no other label has), any other word's whole.
 */
function wordWidth(word: string, exact: (text: string) => number): number {
  if (!FIGURES.test(word)) return exact(word);
  let width = exact(word[0]);
  for (let i = 1; i < word.length; i++) width += exact(word[i - 1] + word[i]) - exact(word[i - 1]);
  return width;
}

/**
 * The width of `text` from widths of whole texts (`exact`, kept): for most labels its words',
 * which repeat across labels, and its spaces'. Equal to measuring the text whole for Inter.
 */
export function widthByWords(text: string, exact: (text: string) => number): number {
  if (text.length < BY_WORDS_FROM || !BY_WORDS.test(text) || FIGURE_TIMES.test(text)) return exact(text);
  const words = text.split(" ");
  const space = exact(" ");
  let width = wordWidth(words[0], exact);
  for (let i = 1; i < words.length; i++) {
    const before = words[i - 1][words[i - 1].length - 1];
    const after = words[i][0];
    // The space and its kerning with the letters on either side.
    width += exact(before + " ") - exact(before) + exact(" " + after) - exact(after) - space + wordWidth(words[i], exact);
  }
  return width;
}

/**
 * Measures with a canvas in the page's font; where no canvas can be drawn, estimates from the
 * number of characters (the boxes then only guide hit-testing).
 */
export function pageMeasure(family: string, measured: MeasuredTexts = new Map()): Measure {
  measuring ??= document.createElement("canvas").getContext("2d");
  const ctx = measuring;
  if (!ctx) return (text, size) => ({ width: text.length * size * 0.6, line: size * 1.2 });
  let font = "";
  return (text, size, weight) => {
    // One map per font, so a lookup makes no key string: a large graph looks up every label.
    const fontKey = weight * 1000 + size;
    let ofFont = measured.get(fontKey);
    if (!ofFont) measured.set(fontKey, (ofFont = new Map()));
    const known = ofFont.get(text);
    if (known) return known;
    const texts = ofFont;
    const exact = (part: string) => {
      const kept = texts.get(part);
      if (kept) return kept.width;
      // Setting the font parses it; most texts in a row share one.
      const next = `${weight} ${size}px ${family}`;
      if (next !== font) ctx.font = font = next;
      const m = ctx.measureText(part);
      const height = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
      const box = { width: m.width, line: Number.isFinite(height) && height > 0 ? height : size * 1.2 };
      texts.set(part, box);
      return box.width;
    };
    const width = widthByWords(text, exact);
    // The line is the font's: any of its texts measured tells it.
    const box = { width, line: texts.values().next().value!.line };
    texts.set(text, box);
    return box;
  };
}
