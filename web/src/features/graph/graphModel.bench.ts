// Times the graph model on large generated collections and prints medians.
// Run from web/: npx vite-node src/features/graph/graphModel.bench.ts
import { buildGraphModel, notesFingerprint, type GraphNoteInput } from "./graphModel";

const SIZES = [1_000, 5_000];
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

function time(run: () => unknown): number[] {
  for (let i = 0; i < 3; i++) run();
  const samples: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    run();
    samples.push(performance.now() - start);
  }
  return samples;
}

for (const size of SIZES) {
  const notes = generateNotes(size);
  const model = buildGraphModel(notes, {}, false);
  const build = median(time(() => buildGraphModel(notes, {}, false)));
  const fingerprint = median(time(() => notesFingerprint(notes)));
  console.log(
    `${size} notes: ${model.initialNodes.length} nodes, ${model.initialEdges.length} edges; ` +
      `buildGraphModel median ${build.toFixed(2)} ms, notesFingerprint median ${fingerprint.toFixed(2)} ms (${RUNS} runs)`,
  );
}
