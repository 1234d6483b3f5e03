// Notes shaped for the knowledge graph benches, and the page probes they share.
export { fillGraphNotes } from "../../tests/e2e/lib/graph_notes.mjs";
export { pollPage as poll } from "./page_poll.mjs";

// Drawn: the component's nodes shown with their edges, or a large graph's one-layer drawing painted.
// Answers { t, nodes, edges } one frame later, or null.
export const GRAPH_DRAWN = `const done = arguments[0];
  const layer = document.querySelector(".graph-large-layer[data-graph-drawn]");
  const nodes = document.querySelectorAll(".react-flow__node");
  const shown = [...nodes].some((n) => getComputedStyle(n).visibility !== "hidden");
  const edges = document.querySelectorAll(".react-flow__edge").length;
  const drawn = layer ? { nodes: Number(layer.dataset.nodes), edges: Number(layer.dataset.edges) } : shown && edges > 0 ? { nodes: nodes.length, edges } : null;
  if (!drawn) return done(null);
  requestAnimationFrame(() => done({ t: performance.timeOrigin + performance.now(), ...drawn }));`;
