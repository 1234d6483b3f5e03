// Notes shaped for the knowledge graph benches, the page probes they share, and the
// answer their notes select gives.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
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

/**
 * The answer the program's select gives the page, read from `dbPath` with the sqlite3 shell
 * for Chromium's stand-in bridge: the rows, or with `keptTag` the rows named by a tag of
 * their text, and only the tag while `keptTag` names them still. Selects without bound values only.
 */
export function selectAnswer(dbPath, { query, values = [], keptTag }) {
  if (values.length) throw new Error("the stand-in's select binds no values");
  const text = execFileSync("sqlite3", ["-json", dbPath, query], { encoding: "utf8", maxBuffer: 1 << 30 }).trim() || "[]";
  if (typeof keptTag !== "string") return text;
  const tag = createHash("sha1").update(text).digest("hex");
  return keptTag === tag ? JSON.stringify({ tag }) : `{"tag":${JSON.stringify(tag)},"rows":${text}}`;
}
