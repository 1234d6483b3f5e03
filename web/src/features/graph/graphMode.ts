// How the graph view draws a graph of a given size, decided here alone, from the model's own
// counts of nodes and edges.

/** Above this many nodes: no node blur, still edges, handles on hover (see graphLarge.css). */
export const LIGHTER_STYLE_ABOVE_NODES = 200;
/**
 * From this many nodes and edges together: one canvas drawing of the compact model, with only
 * the nodes being worked with lifted onto the graph component.
 */
export const CANVAS_FROM_PARTS = 2000;

/** "full": every node and edge a component element; "lighter": the same, drawn less; "canvas": one drawing. */
export type GraphMode = "full" | "lighter" | "canvas";

export function graphMode(nodeCount: number, edgeCount: number): GraphMode {
  if (nodeCount + edgeCount >= CANVAS_FROM_PARTS) return "canvas";
  return nodeCount > LIGHTER_STYLE_ABOVE_NODES ? "lighter" : "full";
}
