// A large graph is drawn in one layer (LargeGraphLayer); the component gets only the nodes the
// user is working with: the one under the pointer, the selected one and the one a link is drawn
// from. Those are lifted onto the component as real nodes, so dragging, handles, connecting,
// clicking and double-clicking work on them exactly as on a small graph.
import { useCallback, useMemo, useState, type MouseEvent } from "react";
import { useReactFlow, type OnConnectStart } from "@xyflow/react";
import { edgeIndexOf, type CompactGraph } from "./compactGraph";
import { edgeRecord, nodeRecord, type GraphEdgeRecord, type GraphNodeRecord } from "./graphModel";
import { edgeAt, layoutGraph, nodeAt, pageMeasure, type GraphLayout, type MeasuredTexts } from "./largeGraphLayout";

/** How near an edge a click must land to take it, in screen pixels. */
const EDGE_REACH = 5;

export interface LargeGraph {
  graph: CompactGraph;
  layout: GraphLayout;
  /** The page's font, which the layout was measured in. */
  family: string;
  /** The component's working nodes. */
  lifted: GraphNodeRecord[];
  selectedEdge: number;
  /** The node, else the edge, under a pointer event on the drawing. */
  at: (event: MouseEvent) => { node?: GraphNodeRecord; edge?: GraphEdgeRecord };
  /** The records of the nodes of these ids that are in the graph. */
  records: (ids: (string | null | undefined)[]) => GraphNodeRecord[];
  edge: (id: string | null) => GraphEdgeRecord | undefined;
  onPaneMouseMove: (event: MouseEvent) => void;
  onNodeMouseLeave: (event: MouseEvent, node: GraphNodeRecord) => void;
  onConnectStart: OnConnectStart;
  onConnectEnd: () => void;
}

export function useLargeGraph(
  graph: CompactGraph | undefined,
  selectedNodeId: string | null,
  selectedEdgeId: string | null,
): LargeGraph | undefined {
  const { screenToFlowPosition, getZoom } = useReactFlow();
  const [hovered, setHovered] = useState<string | null>(null);
  const [linkFrom, setLinkFrom] = useState<string | null>(null);

  const [family] = useState(() => getComputedStyle(document.body).fontFamily);
  // Kept while the view is open and let go with it.
  const [measured] = useState<MeasuredTexts>(() => new Map());
  const layout = useMemo(() => (graph ? layoutGraph(graph, pageMeasure(family, measured)) : undefined), [graph, family, measured]);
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
        if (graph && i !== undefined) out.push(nodeRecord(graph, i));
      }
      return out;
    },
    [graph, indexOf],
  );

  const lifted = useMemo(
    () => records([selectedNodeId, hovered, linkFrom]).map((node) => ({ ...node, selected: node.id === selectedNodeId })),
    [records, selectedNodeId, hovered, linkFrom],
  );
  const selectedEdge = useMemo(() => (graph && selectedEdgeId ? edgeIndexOf(graph, selectedEdgeId) : -1), [graph, selectedEdgeId]);

  const flowPoint = useCallback((event: MouseEvent) => screenToFlowPosition({ x: event.clientX, y: event.clientY }), [screenToFlowPosition]);

  const at = useCallback(
    (event: MouseEvent) => {
      if (!graph || !layout) return {};
      const { x, y } = flowPoint(event);
      const node = nodeAt(graph, layout, x, y);
      if (node >= 0) return { node: nodeRecord(graph, node) };
      const edge = edgeAt(graph, layout, x, y, EDGE_REACH / getZoom());
      return edge >= 0 ? { edge: edgeRecord(graph, edge) } : {};
    },
    [graph, layout, flowPoint, getZoom],
  );

  const onPaneMouseMove = useCallback(
    (event: MouseEvent) => {
      // While a button is held the pane is being panned: lifting nodes then would cost every frame.
      if (!graph || !layout || event.buttons) return;
      const { x, y } = flowPoint(event);
      const node = nodeAt(graph, layout, x, y);
      setHovered(node < 0 ? null : graph.ids[node]);
    },
    [graph, layout, flowPoint],
  );
  const onNodeMouseLeave = useCallback((_event: MouseEvent, node: GraphNodeRecord) => {
    setHovered((id) => (id === node.id ? null : id));
  }, []);
  const onConnectStart: OnConnectStart = useCallback((_event, { nodeId }) => setLinkFrom(nodeId), []);
  const onConnectEnd = useCallback(() => setLinkFrom(null), []);

  const edge = useCallback(
    (id: string | null) => {
      const e = graph && id ? edgeIndexOf(graph, id) : -1;
      return graph && e >= 0 ? edgeRecord(graph, e) : undefined;
    },
    [graph],
  );

  return useMemo(
    () =>
      graph && layout
        ? { graph, layout, family, lifted, selectedEdge, at, records, edge, onPaneMouseMove, onNodeMouseLeave, onConnectStart, onConnectEnd }
        : undefined,
    [graph, layout, family, lifted, selectedEdge, at, records, edge, onPaneMouseMove, onNodeMouseLeave, onConnectStart, onConnectEnd],
  );
}
