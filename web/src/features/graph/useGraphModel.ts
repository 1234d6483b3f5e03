// The view's graph model. A collection that makes a canvas-drawn graph is derived in steps, a
// few milliseconds a frame, the model before staying until the next is made; a smaller one is
// derived at once, in the render that needs it.
import { useEffect, useMemo, useRef, useState } from "react";
import { buildGraphModel, graphModelSteps, sameGraphInputs, type GraphModel, type GraphNoteInput, type PositionsMap } from "./graphModel";
import { CANVAS_FROM_PARTS } from "./graphMode";
import { runInFrames } from "./frameSteps";

/**
 * How many nodes and edges the notes make at least: a node each, and an edge from each note that
 * lists a tag, an entity or a connection. From CANVAS_FROM_PARTS of them the graph is drawn on
 * a canvas, whatever else their lists hold.
 */
function partsAtLeast(notes: readonly GraphNoteInput[]): number {
  let parts = notes.length;
  for (const note of notes) if (note.tags?.length || note.entities?.length || note.connections?.length) parts++;
  return parts;
}

/** What a canvas-drawn graph shows until its first model is made: the component, with nothing on it. */
const NOT_YET_MADE: GraphModel = { mode: "canvas", initialNodes: [], initialEdges: [] };

/**
 * The notes list as the model reads it: the list given, or the one before while that reads the
 * same (see sameGraphInputs), so what is derived from it is derived again only when it changes.
 */
export function useSteadyGraphInputs<T extends GraphNoteInput>(notes: readonly T[]): readonly T[] {
  const kept = useRef(notes);
  if (!sameGraphInputs(kept.current, notes)) kept.current = notes;
  return kept.current;
}

/** `notes` as useSteadyGraphInputs gives them: the model is made again only when they change. */
export function useGraphModel(notes: readonly GraphNoteInput[], positions: PositionsMap, light: boolean): GraphModel {
  const inSteps = useMemo(() => partsAtLeast(notes) >= CANVAS_FROM_PARTS, [notes]);
  const atOnce = useMemo(() => (inSteps ? undefined : buildGraphModel(notes, positions, light)), [notes, positions, light, inSteps]);
  const [made, setMade] = useState<GraphModel>();
  useEffect(() => {
    if (!inSteps) return setMade(undefined);
    return runInFrames(graphModelSteps(notes, positions, light), setMade);
  }, [notes, positions, light, inSteps]);
  return atOnce ?? made ?? NOT_YET_MADE;
}
