// The knowledge graph as a pure derivation of the notes, the saved positions and the appearance.
import { MarkerType, type Edge, type Node } from "@xyflow/react";
import {
  CONNECTION_KIND,
  ENTITY_KIND,
  NOTE_PREFIX,
  TAG_KIND,
  compactGraphSteps,
  edgeId,
  edgeIndexOf,
  nodeIndexOf,
  ringAngle,
  ringRadius,
  type CompactGraph,
  type GraphNoteInput,
} from "./compactGraph";
import { graphMode, type GraphMode } from "./graphMode";
import { EDGE_LOOKS } from "./edgeLooks";
import { runAtOnce } from "./frameSteps";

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
  /** How the view draws it (graphMode.ts). */
  mode: GraphMode;
  initialNodes: GraphNodeRecord[];
  initialEdges: GraphEdgeRecord[];
  /** Present in the canvas mode: the same nodes and edges by index, which its view draws from. */
  compact?: CompactGraph;
  /** The saved places it was made with: a model made in steps can be one made before they came. */
  places?: PositionsMap;
}

export type { GraphNoteInput } from "./compactGraph";
export {
  CONNECTION_PREFIX,
  ENTITY_PREFIX,
  NOTE_PREFIX,
  TAG_PREFIX,
  edgeId,
  hashString,
  normalizeText,
  noteNodeId,
} from "./compactGraph";

/** Where a node sits on its ring: the angle comes from the key, the radius from the ring index. */
export function ringPosition(key: string, n: number): Position {
  const angle = ringAngle(key);
  const radius = ringRadius(n);
  return { x: Math.cos(angle) * radius, y: Math.sin(angle) * radius };
}

// Edges of one kind share their style records; a large graph then allocates far less per rebuild.
// Tag and entity edges carry their own arrowhead colour, the others take the graph's default.
const STYLE_OF = new Map(EDGE_LOOKS.map((look) => [look.kind, Object.freeze({ stroke: `var(${look.variable})`, strokeWidth: look.width })]));
const MARKER_OF = new Map(
  EDGE_LOOKS.filter((look) => look.kind === TAG_KIND || look.kind === ENTITY_KIND).map((look) => [
    look.kind,
    Object.freeze({ type: MarkerType.ArrowClosed, color: `var(${look.arrowVariable})` }),
  ]),
);
const ANIMATED_OF = new Map(EDGE_LOOKS.map((look) => [look.kind, look.animated]));

// Connection nodes are drawn like entity nodes; only the id prefix tells them apart.
const NODE_TYPES: GraphNodeType[] = ["note", "tag", "entity", "entity"];

/** The record of node i of the compact graph. */
export function nodeRecord(g: CompactGraph, i: number): GraphNodeRecord {
  const data: GraphNodeData = { label: g.labels[i], nodeType: NODE_TYPES[g.kinds[i]] };
  const image = g.images.get(i);
  if (image) data.image = image;
  return { id: g.ids[i], type: "graphNode", data, position: { x: g.x[i], y: g.y[i] } };
}

/** The record of edge e of the compact graph. */
export function edgeRecord(g: CompactGraph, e: number): GraphEdgeRecord {
  const source = g.ids[g.source[e]];
  const target = g.ids[g.target[e]];
  const id = edgeId(source, target);
  const kind = g.edgeKinds[e];
  const edge: GraphEdgeRecord = { id, source, target, animated: ANIMATED_OF.get(kind), style: STYLE_OF.get(kind) };
  const marker = MARKER_OF.get(kind);
  if (marker) edge.markerEnd = marker;
  if (kind === CONNECTION_KIND) edge.data = { noteId: source.slice(NOTE_PREFIX.length), connLabel: g.texts[g.edgeText[e]] };
  return edge;
}

function records<T>(count: number, make: (i: number) => T): T[] {
  const out = new Array<T>(count);
  for (let i = 0; i < count; i++) out[i] = make(i);
  return out;
}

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
  return runAtOnce(graphModelSteps(notes, positions, light));
}

/** buildGraphModel in steps (see compactGraphSteps). */
export function* graphModelSteps(notes: readonly GraphNoteInput[], positions: PositionsMap, light: boolean): Generator<void, GraphModel, void> {
  if (notes.length === 0) return { mode: "full", initialNodes: [placeholder(light)], initialEdges: [], places: positions };
  const g = yield* compactGraphSteps(notes, positions);
  const mode = graphMode(g.nodeCount, g.edgeCount);
  if (mode !== "canvas") {
    return { mode, initialNodes: records(g.nodeCount, (i) => nodeRecord(g, i)), initialEdges: records(g.edgeCount, (e) => edgeRecord(g, e)), places: positions };
  }
  // A large graph is drawn from the compact form; the records are made once, if asked for.
  let nodes: GraphNodeRecord[] | undefined;
  let edges: GraphEdgeRecord[] | undefined;
  return {
    mode,
    compact: g,
    places: positions,
    get initialNodes() {
      return (nodes ??= records(g.nodeCount, (i) => nodeRecord(g, i)));
    },
    get initialEdges() {
      return (edges ??= records(g.edgeCount, (e) => edgeRecord(g, e)));
    },
  };
}

/** The records of the model's nodes of these ids, without making every record of a large graph. */
export function modelNodes(model: GraphModel, ids: readonly string[]): GraphNodeRecord[] {
  const g = model.compact;
  if (!g) return model.initialNodes.filter((node) => ids.includes(node.id));
  return ids.map((id) => nodeIndexOf(g, id)).filter((i) => i >= 0).map((i) => nodeRecord(g, i));
}

/** The record of the model's edge of this id, if there is one. */
export function modelEdge(model: GraphModel, id: string): GraphEdgeRecord | undefined {
  const g = model.compact;
  if (!g) return model.initialEdges.find((edge) => edge.id === id);
  const e = edgeIndexOf(g, id);
  return e >= 0 ? edgeRecord(g, e) : undefined;
}

const sameList = (a: readonly string[] = [], b: readonly string[] = []) => a === b || (a.length === b.length && a.every((text, i) => text === b[i]));

/**
 * Whether two lists of notes give the same model: the same fields it reads, note by note, so an
 * unchanged reload of the notes list neither rebuilds the model nor hands it over again. A
 * reload keeps the records of unchanged notes, so most are the same record and cost nothing.
 */
export function sameGraphInputs(a: readonly GraphNoteInput[], b: readonly GraphNoteInput[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i];
    const y = b[i];
    if (x === y) continue;
    if (x.id !== y.id || x.title !== y.title || (x.image ?? "") !== (y.image ?? "")) return false;
    if (!sameList(x.tags, y.tags) || !sameList(x.entities, y.entities) || !sameList(x.connections, y.connections)) return false;
  }
  return true;
}
