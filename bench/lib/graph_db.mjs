// Notes shaped for the knowledge graph benches, the page probes they share, and the
// answer their notes select gives.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { execDb } from "../../tests/e2e/lib/db.mjs";
import { fillGraphNotes } from "../../tests/e2e/lib/graph_notes.mjs";
export { fillGraphNotes };
export { pollPage as poll } from "./page_poll.mjs";

// Drawn: the component's nodes shown with their edges, or a large graph's one-layer drawing painted.
// Answers { t, nodes, edges, style } one frame later, or null; style is the drawing style
// (graphMode.ts) by the classes the view puts on the graph's card.
export const GRAPH_DRAWN = `const done = arguments[0];
  const layer = document.querySelector(".graph-large-layer[data-graph-drawn]");
  const nodes = document.querySelectorAll(".react-flow__node");
  const shown = [...nodes].some((n) => getComputedStyle(n).visibility !== "hidden");
  const edges = document.querySelectorAll(".react-flow__edge").length;
  const drawn = layer ? { nodes: Number(layer.dataset.nodes), edges: Number(layer.dataset.edges) } : shown && edges > 0 ? { nodes: nodes.length, edges } : null;
  if (!drawn) return done(null);
  const style = document.querySelector(".graph-compact") ? "canvas" : document.querySelector(".graph-large") ? "lighter" : "full";
  requestAnimationFrame(() => done({ t: performance.timeOrigin + performance.now(), ...drawn, style }));`;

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

/** Note `i` of fillGraphNotes's collection, as the graph reads it. */
function ordinaryNote(i) {
  const title = (k) => `Graph note ${String(k).padStart(5, "0")}`;
  return { title: title(i), tags: [i % 60, (i * 7) % 60, (i * 13) % 60].map((t) => `tag${t}`),
           entities: [i % 200, (i * 3) % 200].map((e) => `Entity ${e}`), connections: [title(Math.max(1, i - 1 - (i % 5)))] };
}

/** Note `i` of a collection whose notes all share one tag and list nothing else. */
function oneTagNote(i) {
  return { title: `Tagged note ${String(i).padStart(5, "0")}`, tags: ["shared"], entities: [], connections: [] };
}

/**
 * How many nodes and edges the graph makes of notes 1..count: a node per note and per distinct
 * tag, entity and connection text, an edge per distinct entry of a note's lists, and one to each
 * other note a connection names (the collections here have one title per note).
 */
function partsOf(noteAt, count) {
  const nodes = [new Set(), new Set(), new Set()];
  const titles = new Set();
  let edges = 0;
  const notes = [];
  for (let i = 1; i <= count; i++) notes.push(noteAt(i));
  for (const note of notes) titles.add(note.title);
  for (const note of notes) {
    [note.tags, note.entities, note.connections].forEach((list, k) => {
      const own = new Set(list.map((t) => t.replace(/\s+/g, "_")));
      for (const t of own) nodes[k].add(t);
      edges += own.size;
    });
    edges += new Set(note.connections.filter((t) => t !== note.title && titles.has(t))).size;
  }
  return count + nodes[0].size + nodes[1].size + nodes[2].size + edges;
}

/** The two shapes of collection the graph benches sweep across the drawing styles' thresholds. */
export const GRAPH_SHAPES = {
  ordinary: { noteAt: ordinaryNote, fill: fillGraphNotes },
  "one-tag": {
    noteAt: oneTagNote,
    fill: (dbPath, count) =>
      execDb(dbPath, `
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
        INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
        SELECT printf('t-%05d', i), printf('Tagged note %05d', i), 'body', '["shared"]', '[]', '[]', '', 'text',
               strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'),
               strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'), ''
        FROM n;
        PRAGMA wal_checkpoint(TRUNCATE);`),
  },
};

/**
 * The most notes of a shape that make at most `parts` nodes and edges, or with `atLeast` the
 * fewest that make at least that many, and how many they make.
 */
export function notesForParts(shape, parts, atLeast = false) {
  const { noteAt } = GRAPH_SHAPES[shape];
  const fits = (count) => (atLeast ? partsOf(noteAt, count) >= parts : partsOf(noteAt, count) > parts);
  // The first count that fits (atLeast) or goes over (else).
  let low = 1;
  let high = parts + 1;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (fits(mid)) high = mid;
    else low = mid + 1;
  }
  const notes = atLeast ? low : Math.max(1, low - 1);
  return { notes, parts: partsOf(noteAt, notes) };
}
