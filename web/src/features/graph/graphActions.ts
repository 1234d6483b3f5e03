// What the graph's connect and remove gestures write to the notes, decided without side effects.
import type { Note } from "@/lib/note";
import { NOTE_PREFIX, normalizeText, type GraphEdgeRecord, type GraphNodeRecord } from "./graphModel";

/** One `updateNote` call: the note's id and its new connections list. */
export interface ConnectionWrite {
  id: string;
  connections: string[];
}

/**
 * `ignore`: the gesture is not handled and connect mode stays on.
 * `writes`: the writes to run together (possibly none); connect mode ends once they finished.
 */
export type ConnectPlan = { kind: "ignore" } | { kind: "writes"; writes: ConnectionWrite[] };

/** The note a node stands for, when it is a note node whose note is in the list. */
export function noteOfNode(nodeId: string, notes: readonly Note[]): Note | undefined {
  if (!nodeId.startsWith(NOTE_PREFIX)) return undefined;
  const id = nodeId.slice(NOTE_PREFIX.length);
  return notes.find((n) => n.id === id);
}

function withEntry(list: readonly string[] | undefined, text: string): string[] {
  const current = list ?? [];
  return current.includes(text) ? [...current] : [...current, text];
}

/** Plans the writes for a link the user drew from one node's handle to another's. */
export function planConnection(
  source: string | null | undefined,
  target: string | null | undefined,
  nodes: readonly GraphNodeRecord[],
  notes: readonly Note[],
): ConnectPlan {
  if (!source || !target) return { kind: "ignore" };
  const sourceNode = nodes.find((n) => n.id === source);
  const targetNode = nodes.find((n) => n.id === target);
  if (!sourceNode || !targetNode) return { kind: "ignore" };

  const sourceIsNote = source.startsWith(NOTE_PREFIX);
  const targetIsNote = target.startsWith(NOTE_PREFIX);
  const sourceNote = sourceIsNote ? noteOfNode(source, notes) : undefined;
  const targetNote = targetIsNote ? noteOfNode(target, notes) : undefined;
  // A note node's text is its note's title (its label may read "Untitled"); other nodes show their label.
  const textOf = (node: GraphNodeRecord, isNote: boolean, note: Note | undefined) =>
    isNote ? (note ? note.title : node.data.label) : node.data.label;
  if (!textOf(sourceNode, sourceIsNote, sourceNote) || !textOf(targetNode, targetIsNote, targetNote)) {
    return { kind: "ignore" };
  }

  if (sourceIsNote && targetIsNote) {
    if (!sourceNote || !targetNote) return { kind: "writes", writes: [] };
    // Both are written even when neither list changes, so both notes' `updated_at` moves on.
    return {
      kind: "writes",
      writes: [
        { id: sourceNote.id, connections: withEntry(sourceNote.connections, targetNote.title) },
        { id: targetNote.id, connections: withEntry(targetNote.connections, sourceNote.title) },
      ],
    };
  }
  if (!sourceIsNote && !targetIsNote) return { kind: "writes", writes: [] };

  const note = sourceIsNote ? sourceNote : targetNote;
  const label = sourceIsNote ? targetNode.data.label : sourceNode.data.label;
  if (!note || (note.connections ?? []).includes(label)) return { kind: "writes", writes: [] };
  return { kind: "writes", writes: [{ id: note.id, connections: [...(note.connections ?? []), label] }] };
}

/**
 * The write that "Remove" makes for a selected edge, or null when it changes nothing.
 * One connection edge stands for every entry of the note that shares its node, so every
 * entry that normalises to the edge's text goes, and the edge does not linger.
 */
export function planRemove(edge: GraphEdgeRecord | undefined, notes: readonly Note[]): ConnectionWrite | null {
  const data = edge?.data;
  if (!data || typeof data.noteId !== "string" || typeof data.connLabel !== "string") return null;
  const note = notes.find((n) => n.id === data.noteId);
  if (!note) return null;
  const key = normalizeText(data.connLabel);
  return { id: note.id, connections: (note.connections ?? []).filter((c) => normalizeText(c) !== key) };
}
