// How each kind of edge looks, as the graph component draws it from the model's edge records:
// its colour variable and width, whether its dash moves, and its arrowhead's colour.
import { CONNECTION_KIND, ENTITY_KIND, NOTE_EDGE, TAG_KIND } from "./compactGraph";

export interface EdgeLook {
  kind: number;
  variable: string;
  width: number;
  animated: boolean;
  /** The arrowhead's colour variable; edges without their own marker take the graph's default. */
  arrowVariable: string;
}

export const EDGE_LOOKS: readonly EdgeLook[] = [
  { kind: TAG_KIND, variable: "--graph-edge-tag", width: 1.5, animated: true, arrowVariable: "--graph-edge-tag" },
  { kind: ENTITY_KIND, variable: "--graph-edge-entity", width: 1.5, animated: false, arrowVariable: "--graph-edge-entity" },
  { kind: CONNECTION_KIND, variable: "--graph-edge-entity", width: 1, animated: true, arrowVariable: "--graph-edge" },
  { kind: NOTE_EDGE, variable: "--graph-edge-note", width: 2, animated: true, arrowVariable: "--graph-edge" },
];

/**
 * Adds the closed arrowhead at an edge's target end to the current path: the component's marker,
 * 12.5 stroke widths across a 20-unit box whose triangle is 5 long and 8 wide.
 */
export function arrowPath(ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D, [x1, y1, x2, y2]: [number, number, number, number], strokeWidth: number) {
  const length = Math.hypot(x2 - x1, y2 - y1);
  if (length === 0) return;
  const unit = 0.625 * strokeWidth;
  const ux = (x2 - x1) / length;
  const uy = (y2 - y1) / length;
  const bx = x2 - ux * 5 * unit;
  const by = y2 - uy * 5 * unit;
  ctx.moveTo(x2, y2);
  ctx.lineTo(bx - uy * 4 * unit, by + ux * 4 * unit);
  ctx.lineTo(bx + uy * 4 * unit, by - ux * 4 * unit);
  ctx.closePath();
}
