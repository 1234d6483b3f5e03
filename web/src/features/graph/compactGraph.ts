// The graph's one derivation pass into flat arrays: node and edge indices instead of one record
// per node and edge, so a collection of thousands of notes costs a few allocations, not tens of
// thousands. The node and edge records are made from it (graphModel.ts) only where they are used.
import type { PositionsMap } from "./graphModel";
import type { Note } from "@/lib/note";
import { runAtOnce } from "./frameSteps";

/** The fields of a note the model reads; the lists may be missing. */
export type GraphNoteInput = Pick<Note, "id" | "title"> &
  Partial<Pick<Note, "tags" | "entities" | "connections" | "image">>;

// Node kinds, in ring order.
export const NOTE_KIND = 0;
export const TAG_KIND = 1;
export const ENTITY_KIND = 2;
export const CONNECTION_KIND = 3;

// Edge kinds: to a tag, an entity or a connection node (the node kind of the target), or to another note.
export const NOTE_EDGE = 4;

export const NOTE_PREFIX = "note-";
export const TAG_PREFIX = "tag-";
export const ENTITY_PREFIX = "entity-";
export const CONNECTION_PREFIX = "conn-";

const TITLE_LIMIT = 25;
const RING_BASE = 120;
const RING_STEP = 12;
const RING_LIMIT = 350;

/** Java-style string hash over UTF-16 code units, kept as a signed 32-bit number. */
export function hashString(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) {
    h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  }
  return h;
}

/** The angle of a node on its ring, from its placement key. */
export function ringAngle(key: string): number {
  // `%` truncates, so the degrees keep the hash's sign; a negative angle is the same point turned the other way.
  return (hashString(key) % 360) * (Math.PI / 180);
}

/** The radius of ring index n. */
export function ringRadius(n: number): number {
  return Math.min(RING_LIMIT, RING_BASE + RING_STEP * n);
}

// Every white-space character of JavaScript's \s: the ASCII ones, no-break space, the Unicode
// space separators, the line and paragraph separators and the byte-order mark.
const WHITE_SPACE_RUN = /\s+/g;

/** The id part of a tag, entity or connection: white-space runs become one "_"; case is kept. */
export function normalizeText(text: string): string {
  return text.replace(WHITE_SPACE_RUN, "_");
}

export function noteNodeId(noteId: string): string {
  return NOTE_PREFIX + noteId;
}

export function edgeId(sourceId: string, targetId: string): string {
  return `e-${sourceId}-${targetId}`;
}

function noteLabel(title: string): string {
  if (!title) return "Untitled";
  return title.length > TITLE_LIMIT ? title.slice(0, TITLE_LIMIT) + "..." : title;
}

/** Nodes and edges by index; an edge's ends are node indices, its source always a note node. */
export interface CompactGraph {
  nodeCount: number;
  ids: string[];
  labels: string[];
  kinds: Uint8Array;
  /** Node index to the note's picture path, for note nodes that have one. */
  images: Map<number, string>;
  x: Float64Array;
  y: Float64Array;
  edgeCount: number;
  source: Int32Array;
  target: Int32Array;
  edgeKinds: Uint8Array;
  /** For a connection edge, the index in `texts` of the connection text exactly as the note lists it; else -1. */
  edgeText: Int32Array;
  texts: string[];
}

const SHARED: { kind: number; prefix: string; list: (note: GraphNoteInput) => string[] | undefined }[] = [
  { kind: TAG_KIND, prefix: TAG_PREFIX, list: (note) => note.tags },
  { kind: ENTITY_KIND, prefix: ENTITY_PREFIX, list: (note) => note.entities },
  { kind: CONNECTION_KIND, prefix: CONNECTION_PREFIX, list: (note) => note.connections },
];

/** Derives the graph's nodes and edges, in the model's order, from the notes and saved positions. */
export function buildCompactGraph(notes: readonly GraphNoteInput[], positions: PositionsMap): CompactGraph {
  return runAtOnce(compactGraphSteps(notes, positions));
}

/** Notes gone through between two steps of a graph derived in steps. */
const NOTES_A_STEP = 2000;

/** buildCompactGraph in steps: each `next()` goes through a few thousand notes. */
export function* compactGraphSteps(notes: readonly GraphNoteInput[], positions: PositionsMap): Generator<void, CompactGraph, void> {
  const n = notes.length;
  // Entries listed per node kind; a kind never has more distinct texts than that.
  const listedOf = [0, 0, 0, 0];
  for (const note of notes) {
    listedOf[TAG_KIND] += note.tags?.length ?? 0;
    listedOf[ENTITY_KIND] += note.entities?.length ?? 0;
    listedOf[CONNECTION_KIND] += note.connections?.length ?? 0;
  }
  const listed = listedOf[TAG_KIND] + listedOf[ENTITY_KIND];
  const connections = listedOf[CONNECTION_KIND];
  const nodeBound = n + listed + connections;
  const edgeBound = listed + 2 * connections;
  const g: CompactGraph = {
    nodeCount: 0,
    ids: [],
    labels: [],
    kinds: new Uint8Array(nodeBound),
    images: new Map(),
    x: new Float64Array(nodeBound),
    y: new Float64Array(nodeBound),
    edgeCount: 0,
    source: new Int32Array(edgeBound),
    target: new Int32Array(edgeBound),
    edgeKinds: new Uint8Array(edgeBound),
    edgeText: new Int32Array(edgeBound).fill(-1),
    texts: [],
  };
  // Without saved places (the usual case) no id needs looking up.
  const anySaved = Object.keys(positions).length > 0;
  const addNode = (id: string, label: string, kind: number, key: string, ring: number): number => {
    const i = g.nodeCount++;
    g.ids.push(id);
    g.labels.push(label);
    g.kinds[i] = kind;
    const saved = anySaved ? positions[id] : undefined;
    if (saved) {
      g.x[i] = saved.x;
      g.y[i] = saved.y;
    } else {
      const angle = ringAngle(key);
      const radius = ringRadius(ring);
      g.x[i] = Math.cos(angle) * radius;
      g.y[i] = Math.sin(angle) * radius;
    }
    return i;
  };
  const addEdge = (source: number, target: number, kind: number): number => {
    const e = g.edgeCount++;
    g.source[e] = source;
    g.target[e] = target;
    g.edgeKinds[e] = kind;
    return e;
  };

  // Per kind, each distinct listed text by number (its slot), and each slot's node: a text met
  // again (most are) costs one lookup.
  const slotOfText = SHARED.map(() => new Map<string, number>());
  const nodeOfSlot = SHARED.map((kind) => new Int32Array(listedOf[kind.kind]));
  // Per kind, each normalised id to its node: two spellings of one text share a node.
  const nodeOfId = SHARED.map(() => new Map<string, number>());
  // The note that last drew an edge to a node: a target met twice in one note gives one edge.
  const lastNote = new Int32Array(nodeBound).fill(-1);
  const noteNodes = new Int32Array(n);
  // Every listed connection text's slot, in order.
  const connectionSlots = new Int32Array(connections);
  let listedConnections = 0;

  for (let i = 0; i < n; i++) {
    const note = notes[i];
    const noteNode = addNode(noteNodeId(note.id), noteLabel(note.title), NOTE_KIND, note.id, n);
    noteNodes[i] = noteNode;
    if (note.image) g.images.set(noteNode, note.image);
    for (let k = 0; k < SHARED.length; k++) {
      const list = SHARED[k].list(note);
      if (!list || list.length === 0) continue;
      const { kind, prefix } = SHARED[k];
      const slots = slotOfText[k];
      const nodes = nodeOfSlot[k];
      for (const text of list) {
        let slot = slots.get(text);
        let target: number;
        if (slot === undefined) {
          const id = prefix + normalizeText(text);
          const known = nodeOfId[k].get(id);
          if (known === undefined) {
            target = addNode(id, text, kind, text, n + kind);
            nodeOfId[k].set(id, target);
          } else {
            target = known;
          }
          slot = slots.size;
          slots.set(text, slot);
          nodes[slot] = target;
        } else {
          target = nodes[slot];
        }
        if (kind === CONNECTION_KIND) connectionSlots[listedConnections++] = slot;
        if (lastNote[target] === i) continue;
        lastNote[target] = i;
        const e = addEdge(noteNode, target, kind);
        if (kind === CONNECTION_KIND) g.edgeText[e] = g.texts.push(text) - 1;
      }
    }
    if (i % NOTES_A_STEP === NOTES_A_STEP - 1) yield;
  }

  // Each connection text to the note of that title; among notes of one title the last in the
  // list, the oldest, wins. Only titles that some note lists as a connection matter.
  const connectionTexts = slotOfText[SHARED.length - 1];
  const noteOfSlot = new Int32Array(connectionTexts.size).fill(-1);
  for (let i = 0; i < n; i++) {
    const slot = connectionTexts.get(notes[i].title);
    if (slot !== undefined) noteOfSlot[slot] = noteNodes[i];
    if (i % (4 * NOTES_A_STEP) === 4 * NOTES_A_STEP - 1) yield;
  }

  listedConnections = 0;
  for (let i = 0; i < n; i++) {
    const count = notes[i].connections?.length ?? 0;
    const noteNode = noteNodes[i];
    for (let c = 0; c < count; c++) {
      const target = noteOfSlot[connectionSlots[listedConnections++]];
      if (target < 0 || target === noteNode || lastNote[target] === n + i) continue;
      lastNote[target] = n + i;
      addEdge(noteNode, target, NOTE_EDGE);
    }
    if (i % (4 * NOTES_A_STEP) === 4 * NOTES_A_STEP - 1) yield;
  }
  return g;
}

/** The index of the node with this id, or -1. */
export function nodeIndexOf(g: CompactGraph, id: string): number {
  for (let i = 0; i < g.nodeCount; i++) if (g.ids[i] === id) return i;
  return -1;
}

/** The id an edge has in the model's records. */
export function compactEdgeId(g: CompactGraph, e: number): string {
  return edgeId(g.ids[g.source[e]], g.ids[g.target[e]]);
}

/** The index of the edge with this id, or -1. */
export function edgeIndexOf(g: CompactGraph, id: string): number {
  for (let e = 0; e < g.edgeCount; e++) if (compactEdgeId(g, e) === id) return e;
  return -1;
}
