// Notes shaped for the knowledge graph benches, and the page probes they share.
export { fillGraphNotes } from "../../tests/e2e/lib/graph_notes.mjs";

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `probe` until it answers; a probe that fails (the page busy past the driver's
// limit) is asked again. Answers null when `ms` run out.
export async function poll(probe, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const value = await probe().catch(() => null);
    if (value) return value;
    await sleep(50);
  }
  return null;
}
