// Notes shaped for the knowledge graph benches, and the page probes they share.
import { execDb } from "../../tests/e2e/lib/db.mjs";

// Each note: three of 60 tags, two of 200 entities, a connection to an earlier note's title.
export function fillGraphNotes(dbPath, count) {
  execDb(dbPath, `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
    INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
    SELECT printf('g-%05d', i), printf('Graph note %05d', i), 'body',
           printf('["tag%d","tag%d","tag%d"]', i % 60, (i * 7) % 60, (i * 13) % 60),
           printf('["Entity %d","Entity %d"]', i % 200, (i * 3) % 200),
           printf('["Graph note %05d"]', max(1, i - 1 - (i % 5))), '', 'text',
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'),
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'), ''
    FROM n;
    PRAGMA wal_checkpoint(TRUNCATE);`);
}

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
