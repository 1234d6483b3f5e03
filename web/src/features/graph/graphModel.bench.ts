// Times the graph model on large generated collections against a plain pass that allocates
// one small object per node and edge of the same model, and against the same model made with
// its node and edge records (what every graph was before large ones were drawn from the compact
// form), interleaved in one run; prints medians, the ratios and the time per node and edge
// (flat per-item time means linear growth).
// Run from web/: NODE_OPTIONS=--expose-gc npx vite-node src/features/graph/graphModel.bench.ts
import { buildGraphModel, sameGraphInputs, type GraphNoteInput } from "./graphModel";

const SIZES = [1_000, 5_000, 10_000];
const RUNS = 25;

// A small deterministic generator, so every run measures the same collection.
function generator(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function generateNotes(count: number): GraphNoteInput[] {
  const random = generator(count);
  const pick = (pool: number, prefix: string, n: number) =>
    Array.from({ length: n }, () => `${prefix} ${Math.floor(random() * pool)}`);
  return Array.from({ length: count }, (_, i) => ({
    id: `00000000-0000-4000-8000-${String(i).padStart(12, "0")}`,
    title: `Note number ${i} about a topic`,
    tags: pick(200, "tag", 3),
    entities: pick(500, "entity", 2),
    // Half of the connections name other notes, half are free texts.
    connections: Array.from({ length: 2 }, (_, k) =>
      k === 0 ? `Note number ${Math.floor(random() * count)} about a topic` : `idea ${Math.floor(random() * 300)}`,
    ),
    image: i % 10 === 0 ? `/home/user/pictures/${i}.png` : "",
  }));
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The floor any model of this size pays: one object per node and edge, kept in two arrays.
function plainPass(nodeCount: number, edgeCount: number) {
  const nodes = new Array<{ id: number; x: number; y: number }>(nodeCount);
  for (let i = 0; i < nodeCount; i++) nodes[i] = { id: i, x: i, y: -i };
  const edges = new Array<{ id: number; source: number; target: number }>(edgeCount);
  for (let i = 0; i < edgeCount; i++) edges[i] = { id: i, source: i, target: -i };
  return { nodes, edges };
}

// Holds the last result, so neither pass can be optimised away.
let kept: unknown = null;

// With --expose-gc, each run starts on a collected heap, so no case pays for the garbage the
// case before it left behind.
const collect = (globalThis as { gc?: () => void }).gc ?? (() => {});

function elapsed(run: () => unknown): number {
  collect();
  const start = performance.now();
  kept = run();
  return performance.now() - start;
}

// The cases in turns, so a busy moment of the machine falls on all alike.
function interleaved(cases: (() => unknown)[]): number[][] {
  for (let i = 0; i < 3; i++) for (const run of cases) run();
  const times = cases.map(() => [] as number[]);
  for (let i = 0; i < RUNS; i++) cases.forEach((run, k) => times[k].push(elapsed(run)));
  return times;
}

const perItem: number[] = [];
for (const size of SIZES) {
  const notes = generateNotes(size);
  const model = buildGraphModel(notes, {}, false);
  const nodes = model.initialNodes.length;
  const edges = model.initialEdges.length;
  const [build, plain, withRecords] = interleaved([
    () => buildGraphModel(notes, {}, false),
    () => plainPass(nodes, edges),
    () => {
      const m = buildGraphModel(notes, {}, false);
      return [m.initialNodes, m.initialEdges];
    },
  ]);
  // The check of a reload whose records are all new copies, the slowest kind of unchanged reload.
  const copies = structuredClone(notes);
  const same = median(Array.from({ length: RUNS }, () => elapsed(() => sameGraphInputs(notes, copies))));
  const b = median(build);
  const p = median(plain);
  const r = median(withRecords);
  perItem.push((b * 1000) / (nodes + edges));
  console.log(
    `${size} notes (${nodes} nodes, ${edges} edges): buildGraphModel ${b.toFixed(2)} ms, plain pass ${p.toFixed(2)} ms, ` +
      `ratio ${(b / p).toFixed(2)}; with its records ${r.toFixed(2)} ms, ratio ${(b / r).toFixed(2)}; ` +
      `${perItem[perItem.length - 1].toFixed(3)} µs per node or edge; ` +
      `sameGraphInputs of copies ${same.toFixed(2)} ms (medians of ${RUNS}, interleaved)`,
  );
}
if (kept === null) throw new Error("nothing was measured");
if (perItem.length > 1)
  console.log(`growth: time per node or edge at the largest size is ${(perItem[perItem.length - 1] / perItem[0]).toFixed(2)}× that at the smallest`);
