import { useCallback, useEffect, useRef, type MouseEvent } from "react";
import { ControlButton, Controls, useReactFlow } from "@xyflow/react";
import type { GraphEdgeRecord, GraphNodeRecord } from "./graphModel";
import { GraphFlow, useOnceTrue, useWorkingGraph, type GraphCanvasProps } from "./graphCanvas";
import { FitViewIcon } from "./FitViewIcon";
import { LargeGraphLayer } from "./LargeGraphLayer";
import { LargeMiniMap } from "./LargeMiniMap";
import { useLargeGraph } from "./useLargeGraph";

const NO_NODES: GraphNodeRecord[] = [];
const NO_EDGES: GraphEdgeRecord[] = [];

/** Whether a key goes to a field being typed in, where Delete edits text. */
function isTyping(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));
}

/**
 * A large graph drawn as one canvas (LargeGraphLayer); the component holds only the nodes being
 * worked with (useLargeGraph) and no edges. Its own fits would fit those few nodes, so the view
 * is fitted to the drawing's bounds, and Delete takes the selection off the drawing.
 */
export function LargeGraphCanvas({ model, loads, positionsLoaded, light, connectMode, selectedNodeId, selectedEdgeId, actions }: GraphCanvasProps) {
  const large = useLargeGraph(model.compact, loads, selectedNodeId, selectedEdgeId);
  const { fitBounds } = useReactFlow();
  const bounds = large?.layout.bounds;
  const fitAll = useCallback(() => {
    if (bounds) void fitBounds(bounds, { padding: 0.1 });
  }, [bounds, fitBounds]);
  // Handed over, and fitted, once the layout of the model with the saved places is in: the one
  // shown till then may be of a model made before.
  const laidOut = useOnceTrue(positionsLoaded && large?.graph === model.compact);
  const { nodes, onNodesChange, fitted } = useWorkingGraph(large?.lifted ?? NO_NODES, NO_EDGES, loads, laidOut && !!large, fitAll);

  // A click on the drawing is the click of the node, else the edge, drawn under it.
  const at = large?.at;
  const { onNodeClick, onEdgeClick, onPaneClick } = actions;
  const onDrawingClick = useCallback(
    (event: MouseEvent) => {
      const hit = at?.(event);
      if (hit?.node) return onNodeClick(event, hit.node);
      if (hit?.edge) return onEdgeClick(event, hit.edge);
      onPaneClick(event);
    },
    [at, onNodeClick, onEdgeClick, onPaneClick],
  );

  const selection = useRef({ selectedNodeId, selectedEdgeId });
  selection.current = { selectedNodeId, selectedEdgeId };
  const hide = large?.hide;
  useEffect(() => {
    if (!hide) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Delete" || isTyping(event.target)) return;
      hide(selection.current.selectedNodeId, selection.current.selectedEdgeId);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [hide]);

  // The component is there from the start, so it has measured its pane when the drawing comes.
  return (
    <GraphFlow
      light={light}
      connectMode={connectMode}
      actions={actions}
      nodes={nodes}
      edges={NO_EDGES}
      onNodesChange={onNodesChange}
      fitView={false}
      deleteKeyCode={null}
      onPaneClick={onDrawingClick}
      onPaneMouseMove={large?.onPaneMouseMove}
      onNodeMouseLeave={large?.onNodeMouseLeave}
      onConnectStart={large?.onConnectStart}
      onConnectEnd={large?.onConnectEnd}
    >
      {/* Drawn once fitted: a drawing begun before would be begun again for the fitted zoom. */}
      {large && fitted && (
        <LargeGraphLayer
          graph={large.graph}
          layout={large.layout}
          family={large.family}
          light={light}
          selectedEdge={large.selectedEdge}
          hidden={large.hidden}
        />
      )}
      {/* No dot background: it lies under the pane's page-coloured fill, and would be repainted on every pan frame. */}
      <Controls showInteractive={false} showFitView={false} className="glass rounded-lg border border-border">
        <ControlButton onClick={fitAll} className="react-flow__controls-fitview" title="Fit View" aria-label="Fit View">
          <FitViewIcon />
        </ControlButton>
      </Controls>
      {large && (
        <LargeMiniMap graph={large.graph} layout={large.layout} light={light} className="glass rounded-lg border border-border" />
      )}
    </GraphFlow>
  );
}
