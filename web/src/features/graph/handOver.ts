// Hand-over of a rebuilt model to the graph component's working nodes.
import type { GraphNodeRecord } from "./graphModel";

/**
 * The model's nodes, each carrying the size the component measured for the same node drawn
 * the same way. Without it every hand-over hides and re-measures every node, which on a large
 * graph costs a full layout and a visible flicker after each drag end.
 */
export function withMeasurements(next: GraphNodeRecord[], current: readonly GraphNodeRecord[]): GraphNodeRecord[] {
  if (current.length === 0) return next;
  const byId = new Map<string, GraphNodeRecord>();
  for (const node of current) if (node.measured) byId.set(node.id, node);
  if (byId.size === 0) return next;
  return next.map((node) => {
    const old = byId.get(node.id);
    if (
      !old?.measured ||
      old.type !== node.type ||
      old.data.label !== node.data.label ||
      old.data.nodeType !== node.data.nodeType ||
      old.data.image !== node.data.image
    ) {
      return node;
    }
    return { ...node, measured: { ...old.measured } };
  });
}

/** The model's records, those the user had selected still selected: a hand-over keeps the selection. */
export function withSelection<T extends { id: string; selected?: boolean }>(next: T[], current: readonly T[]): T[] {
  const selected = new Set<string>();
  for (const item of current) if (item.selected) selected.add(item.id);
  if (selected.size === 0) return next;
  return next.map((item) => (selected.has(item.id) && !item.selected ? { ...item, selected: true } : item));
}
