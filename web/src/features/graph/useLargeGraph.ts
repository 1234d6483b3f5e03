// A large graph is drawn in one layer (LargeGraphLayer); the component gets only the nodes the
// user is working with: the one under the pointer, the selected one and the one a link is drawn
// from. Those are lifted onto the component as real nodes, so dragging, handles, connecting,
// clicking and double-clicking work on them exactly as on a small graph.
import { useCallback, useEffect, useMemo, useState, type MouseEvent } from "react";
import { useReactFlow, type OnConnectStart } from "@xyflow/react";
import { edgeIndexOf, type CompactGraph } from "./compactGraph";
import { edgeRecord, nodeRecord, type GraphEdgeRecord, type GraphNodeRecord } from "./graphModel";
import { edgeAt, handlesNear, layoutSteps, nodeAt, pageMeasure, type GraphLayout, type MeasuredTexts } from "./largeGraphLayout";
import { runInFrames } from "./frameSteps";
import { hideParts, NOTHING_HIDDEN, type HiddenParts } from "./hiddenParts";

/** How near an edge a click must land to take it, in screen pixels. */
const EDGE_REACH = 5;
/** How near a handle a link may end to end on it: the component's own connection radius, in screen pixels. */
const HANDLE_REACH = 20;
/** The handles lifted near a link's end, nearest first: the component ends it on the nearest. */
const HANDLES_LIFTED = 8;
/**
 * How far a node's handles stand out of its box on either side, in graph units: 8 across, set
 * 4 outside the box's edge, shifted half their width out and grown by half under the pointer.
 */
const HANDLE_OUTSIDE = 8;

/** The id of the lifted node whose element (its box or a handle) an event came from, if any. */
function liftedNodeOf(target: EventTarget | null): string | null {
  return target instanceof Element ? (target.closest(".react-flow__node")?.getAttribute("data-id") ?? null) : null;
}

export interface LargeGraph {
  graph: CompactGraph;
  layout: GraphLayout;
  /** The page's font, which the layout was measured in. */
  family: string;
  /** The component's working nodes. */
  lifted: GraphNodeRecord[];
  selectedEdge: number;
  /** What the Delete key took off the drawing until the graph is made anew. */
  hidden: HiddenParts;
  /** Takes a node (with its edges) and an edge off the drawing, as Delete does on a small graph. */
  hide: (nodeId: string | null, edgeId: string | null) => void;
  /** The node, else the edge, under a pointer event on the drawing. */
  at: (event: MouseEvent) => { node?: GraphNodeRecord; edge?: GraphEdgeRecord };
  onPaneMouseMove: (event: MouseEvent) => void;
  onNodeMouseLeave: (event: MouseEvent, node: GraphNodeRecord) => void;
  onConnectStart: OnConnectStart;
  onConnectEnd: () => void;
}

/**
 * The graph with its layout, laid out in steps (its texts measured as it goes); a graph that
 * follows (after a drag, say) shows once laid out, the one before staying till then.
 */
function useMeasuredGraph(graph: CompactGraph | undefined, family: string, measured: MeasuredTexts) {
  const [ready, setReady] = useState<{ graph: CompactGraph; layout: GraphLayout } | undefined>();
  useEffect(() => {
    if (!graph) return;
    return runInFrames(layoutSteps(graph, pageMeasure(family, measured)), (layout) => setReady({ graph, layout }));
  }, [graph, family, measured]);
  return graph ? ready : undefined;
}

export function useLargeGraph(
  given: CompactGraph | undefined,
  loads: number,
  selectedNodeId: string | null,
  selectedEdgeId: string | null,
): LargeGraph | undefined {
  const { screenToFlowPosition, getZoom } = useReactFlow();
  const [hovered, setHovered] = useState<string | null>(null);
  const [linkFrom, setLinkFrom] = useState<string | null>(null);
  // While a link is drawn: the nodes whose handles are near its loose end.
  const [nearEnd, setNearEnd] = useState<string[]>([]);

  const [family] = useState(() => getComputedStyle(document.body).fontFamily);
  // Kept while the view is open and let go with it.
  const [measured] = useState<MeasuredTexts>(() => new Map());
  const shown = useMeasuredGraph(given, family, measured);
  const graph = shown?.graph;
  const layout = shown?.layout;
  // Kept with the graph and the load it was made for: a new graph, or the next load of the
  // notes, shows everything again, as on a small graph.
  const [hiddenFor, setHiddenFor] = useState<{ graph?: CompactGraph; loads?: number; parts: HiddenParts }>({ parts: NOTHING_HIDDEN });
  const hidden = graph && hiddenFor.graph === graph && hiddenFor.loads === loads ? hiddenFor.parts : NOTHING_HIDDEN;
  const indexOf = useMemo(() => {
    const map = new Map<string, number>();
    if (graph) for (let i = 0; i < graph.nodeCount; i++) map.set(graph.ids[i], i);
    return map;
  }, [graph]);

  const records = useCallback(
    (ids: (string | null | undefined)[]) => {
      const out: GraphNodeRecord[] = [];
      for (const id of new Set(ids)) {
        const i = id == null ? undefined : indexOf.get(id);
        if (graph && i !== undefined && !hidden.nodes[i]) out.push(nodeRecord(graph, i));
      }
      return out;
    },
    [graph, indexOf, hidden],
  );

  const hide = useCallback(
    (nodeId: string | null, edgeId: string | null) => {
      if (!graph) return;
      const node = nodeId == null ? -1 : (indexOf.get(nodeId) ?? -1);
      const edge = edgeId == null ? -1 : edgeIndexOf(graph, edgeId);
      if (node < 0 && edge < 0) return;
      setHiddenFor({ graph, loads, parts: hideParts(graph, hidden, node, edge) });
    },
    [graph, loads, indexOf, hidden],
  );

  const lifted = useMemo(
    () => records([selectedNodeId, hovered, linkFrom, ...nearEnd]).map((node) => ({ ...node, selected: node.id === selectedNodeId })),
    [records, selectedNodeId, hovered, linkFrom, nearEnd],
  );
  const selectedEdge = useMemo(() => (graph && selectedEdgeId ? edgeIndexOf(graph, selectedEdgeId) : -1), [graph, selectedEdgeId]);

  const flowPoint = useCallback((event: MouseEvent) => screenToFlowPosition({ x: event.clientX, y: event.clientY }), [screenToFlowPosition]);

  const at = useCallback(
    (event: MouseEvent) => {
      if (!graph || !layout) return {};
      const { x, y } = flowPoint(event);
      const node = nodeAt(graph, layout, x, y, hidden);
      if (node >= 0) return { node: nodeRecord(graph, node) };
      const edge = edgeAt(graph, layout, x, y, EDGE_REACH / getZoom(), hidden);
      return edge >= 0 ? { edge: edgeRecord(graph, edge) } : {};
    },
    [graph, layout, flowPoint, getZoom, hidden],
  );

  const onPaneMouseMove = useCallback(
    (event: MouseEvent) => {
      // While a button is held the pane is being panned, and lifting nodes then would cost every
      // frame; but while a link is drawn the nodes with a handle near the pointer are lifted too,
      // so the link ends on the nearest handle as it would on a small graph.
      if (!graph || !layout || (event.buttons && linkFrom === null)) return;
      const { x, y } = flowPoint(event);
      // The pane hears the moves over the lifted nodes too. Over one (its handles stand half out
      // of its box) the pointer stays on it; elsewhere a node is lifted where its box or its
      // handles will be, so a press there finds the handle to draw a link from.
      const lifted = liftedNodeOf(event.target);
      const node = lifted === null ? nodeAt(graph, layout, x, y, hidden, HANDLE_OUTSIDE) : -1;
      setHovered(lifted ?? (node < 0 ? null : graph.ids[node]));
      if (linkFrom === null) return;
      const near = handlesNear(graph, layout, x, y, HANDLE_REACH / getZoom(), HANDLES_LIFTED, hidden).map((i) => graph.ids[i]);
      setNearEnd((last) => (last.length === near.length && last.every((id, k) => id === near[k]) ? last : near));
    },
    [graph, layout, flowPoint, getZoom, linkFrom, hidden],
  );
  const onNodeMouseLeave = useCallback(
    (event: MouseEvent, node: GraphNodeRecord) => {
      // Off its element but still where its handles stand out of the box, it stays lifted.
      if (graph && layout) {
        const { x, y } = flowPoint(event);
        if (nodeAt(graph, layout, x, y, hidden, HANDLE_OUTSIDE) === indexOf.get(node.id)) return;
      }
      setHovered((id) => (id === node.id ? null : id));
    },
    [graph, layout, flowPoint, hidden, indexOf],
  );
  const onConnectStart: OnConnectStart = useCallback((_event, { nodeId }) => setLinkFrom(nodeId), []);
  const onConnectEnd = useCallback(() => {
    setLinkFrom(null);
    setNearEnd([]);
  }, []);

  return useMemo(
    () =>
      graph && layout
        ? { graph, layout, family, lifted, selectedEdge, hidden, hide, at, onPaneMouseMove, onNodeMouseLeave, onConnectStart, onConnectEnd }
        : undefined,
    [graph, layout, family, lifted, selectedEdge, hidden, hide, at, onPaneMouseMove, onNodeMouseLeave, onConnectStart, onConnectEnd],
  );
}
