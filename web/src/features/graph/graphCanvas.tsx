// What both drawing modes of the graph share: the props the view hands them, the graph
// component with its settings, and the hand-over of the working nodes.
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import {
  ConnectionMode,
  MarkerType,
  ReactFlow,
  useEdgesState,
  useNodesState,
  type Connection,
  type DefaultEdgeOptions,
  type OnNodeDrag,
  type ReactFlowProps,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { GraphNode } from "./GraphNode";
import { withMeasurements, withSelection } from "./handOver";
import { LightAppearanceContext } from "./graphAppearance";
import type { GraphEdgeRecord, GraphModel, GraphNodeRecord } from "./graphModel";

/** What the view does for a gesture on the graph; one identity while the view is open. */
export interface GraphActions {
  onNodeClick: (event: MouseEvent, node: GraphNodeRecord) => void;
  onNodeDoubleClick: (event: MouseEvent, node: GraphNodeRecord) => void;
  onEdgeClick: (event: MouseEvent, edge: GraphEdgeRecord) => void;
  onPaneClick: (event: MouseEvent) => void;
  onConnect: (connection: Connection) => void;
  onNodeDragStop: OnNodeDrag<GraphNodeRecord>;
}

export interface GraphCanvasProps {
  model: GraphModel;
  /** The note store's load count: every load hands the model over afresh. */
  loads: number;
  /** The saved places are in and the model holds them: the first hand-over may fit. */
  positionsLoaded: boolean;
  light: boolean;
  connectMode: boolean;
  selectedNodeId: string | null;
  selectedEdgeId: string | null;
  actions: GraphActions;
}

const NODE_TYPES = { graphNode: GraphNode };

const DEFAULT_EDGE_COLOUR = "var(--graph-edge, rgba(255,255,255,0.3))";
const DEFAULT_EDGE_OPTIONS: DefaultEdgeOptions = {
  style: { stroke: DEFAULT_EDGE_COLOUR, strokeWidth: 2 },
  markerEnd: { type: MarkerType.ArrowClosed, color: DEFAULT_EDGE_COLOUR },
};

type FlowProps = ReactFlowProps<GraphNodeRecord, GraphEdgeRecord>;

/** The graph component as both modes set it up; each adds its own nodes, edges and layers. */
export function GraphFlow({
  light,
  connectMode,
  actions,
  children,
  ...props
}: Pick<GraphCanvasProps, "light" | "connectMode" | "actions"> & FlowProps & { children: ReactNode }) {
  return (
    <LightAppearanceContext.Provider value={light}>
      <ReactFlow<GraphNodeRecord, GraphEdgeRecord>
        nodeTypes={NODE_TYPES}
        minZoom={0.2}
        maxZoom={2}
        attributionPosition="bottom-left"
        connectionMode={connectMode ? ConnectionMode.Loose : ConnectionMode.Strict}
        edgesReconnectable={false}
        selectNodesOnDrag={false}
        defaultEdgeOptions={DEFAULT_EDGE_OPTIONS}
        colorMode={light ? "light" : "dark"}
        onConnect={actions.onConnect}
        onNodeClick={actions.onNodeClick}
        onNodeDoubleClick={actions.onNodeDoubleClick}
        onNodeDragStop={actions.onNodeDragStop}
        onEdgeClick={actions.onEdgeClick}
        onPaneClick={actions.onPaneClick}
        {...props}
      >
        {children}
      </ReactFlow>
    </LightAppearanceContext.Provider>
  );
}

/** True from the first render in which `value` was true on. */
export function useOnceTrue(value: boolean): boolean {
  const [was, setWas] = useState(value);
  if (value && !was) setWas(true);
  return was || value;
}

/**
 * The component's working nodes and edges, handed over anew whenever the given ones change once
 * the saved places are in; `fit` runs once, after the first such hand-over was drawn (the first
 * drawing saw the nodes before their saved places arrived).
 */
export function useWorkingGraph(
  nodesIn: GraphNodeRecord[],
  edgesIn: GraphEdgeRecord[],
  loads: number,
  positionsLoaded: boolean,
  fit: () => void,
) {
  const [nodes, setNodes, onNodesChange] = useNodesState<GraphNodeRecord>(nodesIn);
  const [edges, setEdges, onEdgesChange] = useEdgesState<GraphEdgeRecord>(edgesIn);
  const current = useRef({ nodes, edges });
  current.current = { nodes, edges };
  const [fitRequest, setFitRequest] = useState(0);
  const fitAsked = useRef(false);
  const [fitted, setFitted] = useState(false);
  // Read when the request comes: a new fit (a large graph's new bounds) asks for no fit itself.
  const fitNow = useRef(fit);
  fitNow.current = fit;

  useEffect(() => {
    if (!positionsLoaded) return;
    try {
      const shown = current.current;
      setNodes(withSelection(withMeasurements(nodesIn, shown.nodes), shown.nodes));
      setEdges(withSelection(edgesIn, shown.edges));
      if (!fitAsked.current) {
        fitAsked.current = true;
        setFitRequest((n) => n + 1);
      }
    } catch (error) {
      console.error("Graph update failed:", error);
    }
  }, [nodesIn, edgesIn, loads, positionsLoaded, setNodes, setEdges]);

  useEffect(() => {
    // Runs after the render that gave the component the handed-over nodes.
    if (fitRequest === 0) return;
    fitNow.current();
    setFitted(true);
  }, [fitRequest]);

  /** `fitted`: the view has been fitted (an unanimated fit is in the view's transform at once). */
  return { nodes, edges, onNodesChange, onEdgesChange, fitted };
}
