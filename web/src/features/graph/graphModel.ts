// The knowledge graph as a pure derivation of the notes, the saved positions and the appearance.
import { MarkerType, type Edge, type Node } from "@xyflow/react";
import type { Note } from "@/lib/note";

export interface Position {
  x: number;
  y: number;
}

/** Node id to the top-left corner the user gave that node by dragging it. */
export type PositionsMap = Record<string, Position>;

export type GraphNodeType = "note" | "tag" | "entity";

export type GraphNodeData = {
  label: string;
  nodeType: GraphNodeType;
  image?: string;
};

/** Present only on note-to-connection edges: which note lists the connection and how. */
export type GraphEdgeData = {
  noteId: string;
  connLabel: string;
};

export type GraphNodeRecord = Node<GraphNodeData>;
export type GraphEdgeRecord = Edge<GraphEdgeData>;

export interface GraphModel {
  initialNodes: GraphNodeRecord[];
  initialEdges: GraphEdgeRecord[];
}

/** The fields of a note the model reads; the lists may be missing. */
export type GraphNoteInput = Pick<Note, "id" | "title"> &
  Partial<Pick<Note, "tags" | "entities" | "connections" | "image">>;

const TITLE_LIMIT = 25;
const RING_BASE = 120;
const RING_STEP = 12;
const RING_LIMIT = 350;

export const NOTE_PREFIX = "note-";
export const TAG_PREFIX = "tag-";
export const ENTITY_PREFIX = "entity-";
export const CONNECTION_PREFIX = "conn-";

/** Java-style string hash over UTF-16 code units, kept as a signed 32-bit number. */
export function hashString(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) {
    h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  }
  return h;
}

/** Where a node sits on its ring: the angle comes from the key, the radius from the ring index. */
export function ringPosition(key: string, n: number): Position {
  // `%` truncates, so the degrees keep the hash's sign; a negative angle is the same point turned the other way.
  const degrees = hashString(key) % 360;
  const angle = degrees * (Math.PI / 180);
  const radius = Math.min(RING_LIMIT, RING_BASE + RING_STEP * n);
  return { x: Math.cos(angle) * radius, y: Math.sin(angle) * radius };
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

const TAG_STROKE = "var(--graph-edge-tag)";
const ENTITY_STROKE = "var(--graph-edge-entity)";
const NOTE_STROKE = "var(--graph-edge-note)";

// Edges of one kind share their style records; a large graph then allocates far less per rebuild.
const TAG_STYLE = Object.freeze({ stroke: TAG_STROKE, strokeWidth: 1.5 });
const TAG_MARKER = Object.freeze({ type: MarkerType.ArrowClosed, color: TAG_STROKE });
const ENTITY_STYLE = Object.freeze({ stroke: ENTITY_STROKE, strokeWidth: 1.5 });
const ENTITY_MARKER = Object.freeze({ type: MarkerType.ArrowClosed, color: ENTITY_STROKE });
const CONNECTION_STYLE = Object.freeze({ stroke: ENTITY_STROKE, strokeWidth: 1 });
const NOTE_STYLE = Object.freeze({ stroke: NOTE_STROKE, strokeWidth: 2 });

interface SharedKind {
  prefix: string;
  nodeType: GraphNodeType;
  ringOffset: number;
  list: (note: GraphNoteInput) => string[] | undefined;
  edge: (noteNode: string, node: string, note: GraphNoteInput, text: string) => GraphEdgeRecord;
}

const SHARED_KINDS: SharedKind[] = [
  {
    prefix: TAG_PREFIX,
    nodeType: "tag",
    ringOffset: 1,
    list: (note) => note.tags,
    edge: (source, target) => ({
      id: edgeId(source, target),
      source,
      target,
      animated: true,
      style: TAG_STYLE,
      markerEnd: TAG_MARKER,
    }),
  },
  {
    prefix: ENTITY_PREFIX,
    nodeType: "entity",
    ringOffset: 2,
    list: (note) => note.entities,
    edge: (source, target) => ({
      id: edgeId(source, target),
      source,
      target,
      animated: false,
      style: ENTITY_STYLE,
      markerEnd: ENTITY_MARKER,
    }),
  },
  {
    prefix: CONNECTION_PREFIX,
    // Connection nodes are drawn like entity nodes; only the id prefix tells them apart.
    nodeType: "entity",
    ringOffset: 3,
    list: (note) => note.connections,
    edge: (source, target, note, text) => ({
      id: edgeId(source, target),
      source,
      target,
      animated: true,
      style: CONNECTION_STYLE,
      data: { noteId: note.id, connLabel: text },
    }),
  },
];

function placeholder(light: boolean): GraphNodeRecord {
  return {
    id: "empty",
    type: "default",
    data: { label: "No notes yet", nodeType: "note" },
    position: { x: 0, y: 0 },
    style: { opacity: 0.6, color: light ? "#000" : "#fff" },
  };
}

/** Builds the nodes and edges of the graph; the same inputs always give the same result. */
export function buildGraphModel(notes: readonly GraphNoteInput[], positions: PositionsMap, light: boolean): GraphModel {
  const n = notes.length;
  if (n === 0) return { initialNodes: [placeholder(light)], initialEdges: [] };

  const nodes: GraphNodeRecord[] = [];
  const edges: GraphEdgeRecord[] = [];
  // Per kind, each listed text to its node id: a text met again (most are) costs one lookup
  // instead of a normalising pass, a new string and a set lookup.
  const idOfText = SHARED_KINDS.map(() => new Map<string, string>());
  const seen = SHARED_KINDS.map(() => new Set<string>());
  // One set, cleared per note, instead of one set allocated per note.
  const targets = new Set<string>();
  const place = (id: string, key: string, ring: number): Position => {
    const saved = positions[id];
    return saved ? { x: saved.x, y: saved.y } : ringPosition(key, ring);
  };

  // Each note's node id, made once and used by both passes.
  const noteIds: string[] = new Array(n);
  for (let i = 0; i < n; i++) {
    const note = notes[i];
    const noteId = noteNodeId(note.id);
    noteIds[i] = noteId;
    const data: GraphNodeData = { label: noteLabel(note.title), nodeType: "note" };
    if (note.image) data.image = note.image;
    nodes.push({ id: noteId, type: "graphNode", data, position: place(noteId, note.id, n) });

    // Every edge of this note starts at its node, so a repeated target means a repeated edge id:
    // a text listed twice in one note (or twice after normalising) gives one edge, not two.
    targets.clear();
    for (let k = 0; k < SHARED_KINDS.length; k++) {
      const list = SHARED_KINDS[k].list(note);
      if (!list || list.length === 0) continue;
      const kind = SHARED_KINDS[k];
      const ids = idOfText[k];
      for (const text of list) {
        let id = ids.get(text);
        if (id === undefined) {
          id = kind.prefix + normalizeText(text);
          ids.set(text, id);
          if (!seen[k].has(id)) {
            seen[k].add(id);
            nodes.push({
              id,
              type: "graphNode",
              data: { label: text, nodeType: kind.nodeType },
              position: place(id, text, n + kind.ringOffset),
            });
          }
        }
        if (targets.has(id)) continue;
        targets.add(id);
        edges.push(kind.edge(noteId, id, note, text));
      }
    }
  }

  // Among notes of one title the last in the list, the oldest, wins.
  const byTitle = new Map<string, string>();
  for (let i = 0; i < n; i++) byTitle.set(notes[i].title, noteIds[i]);

  for (let i = 0; i < n; i++) {
    const connections = notes[i].connections;
    if (!connections || connections.length === 0) continue;
    const noteId = noteIds[i];
    targets.clear();
    for (const text of connections) {
      const target = byTitle.get(text);
      if (!target || target === noteId || targets.has(target)) continue;
      targets.add(target);
      edges.push({
        id: edgeId(noteId, target),
        source: noteId,
        target,
        animated: true,
        style: NOTE_STYLE,
      });
    }
  }

  return { initialNodes: nodes, initialEdges: edges };
}

/**
 * An exact key of everything the model reads from the notes, so an unchanged reload of the
 * notes list gives the same key and the model is neither rebuilt nor handed over again.
 */
export function notesFingerprint(notes: readonly GraphNoteInput[]): string {
  return JSON.stringify(
    notes.map((note) => [note.id, note.title, note.image ?? "", note.tags ?? [], note.entities ?? [], note.connections ?? []]),
  );
}
