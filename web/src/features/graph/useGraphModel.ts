// The view's graph model. A collection that makes a canvas-drawn graph is derived in steps, a
// few milliseconds a frame, the model before staying until the next is made; a smaller one is
// derived at once, in the render that needs it.
import { useEffect, useMemo, useState } from "react";
import { buildGraphModel, graphModelSteps, type GraphModel, type GraphNoteInput, type PositionsMap } from "./graphModel";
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

/** `fingerprint` stands for `notes`: the model is made again only when it changes. */
export function useGraphModel(notes: readonly GraphNoteInput[], fingerprint: string, positions: PositionsMap, light: boolean): GraphModel {
  const inSteps = useMemo(() => partsAtLeast(notes) >= CANVAS_FROM_PARTS, [notes]);
  const atOnce = useMemo(
    () => (inSteps ? undefined : buildGraphModel(notes, positions, light)),
    [fingerprint, positions, light, inSteps], // the fingerprint stands for `notes`
  );
  const [made, setMade] = useState<GraphModel>();
  useEffect(() => {
    if (!inSteps) return setMade(undefined);
    return runInFrames(graphModelSteps(notes, positions, light), setMade);
  }, [fingerprint, positions, light, inSteps]);
  return atOnce ?? made ?? NOT_YET_MADE;
}
