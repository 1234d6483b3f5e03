// The parts of a large graph's drawing the Delete key took away: a node hides with its edges.
import type { CompactGraph } from "./compactGraph";

export interface HiddenParts {
  /** 1 for each hidden node, by index; empty when nothing is hidden. */
  nodes: Uint8Array;
  /** 1 for each hidden edge, by index, also those of hidden nodes. */
  edges: Uint8Array;
}

export const NOTHING_HIDDEN: HiddenParts = { nodes: new Uint8Array(0), edges: new Uint8Array(0) };

/** The hidden parts with node `node` (and its edges) and edge `edge` added; -1 adds none. */
export function hideParts(g: CompactGraph, hidden: HiddenParts, node: number, edge: number): HiddenParts {
  const nodes = new Uint8Array(g.nodeCount);
  const edges = new Uint8Array(g.edgeCount);
  nodes.set(hidden.nodes);
  edges.set(hidden.edges);
  if (node >= 0) {
    nodes[node] = 1;
    for (let e = 0; e < g.edgeCount; e++) if (g.source[e] === node || g.target[e] === node) edges[e] = 1;
  }
  if (edge >= 0) edges[edge] = 1;
  return { nodes, edges };
}
