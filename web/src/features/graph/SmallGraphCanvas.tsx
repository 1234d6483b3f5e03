import { useCallback } from "react";
import { Background, BackgroundVariant, Controls, MiniMap, useReactFlow, type Node } from "@xyflow/react";
import { GraphFlow, useWorkingGraph, type GraphCanvasProps } from "./graphCanvas";
import { MINIMAP_MASK, minimapColour } from "./minimapColour";

const minimapNodeColour = (node: Node) => minimapColour(node.id);

/** Every node and edge of the graph as the component's own elements. */
export function SmallGraphCanvas({ model, loads, positionsLoaded, light, connectMode, actions }: GraphCanvasProps) {
  const { fitView } = useReactFlow();
  const fit = useCallback(() => void fitView(), [fitView]);
  const { nodes, edges, onNodesChange, onEdgesChange } = useWorkingGraph(
    model.initialNodes,
    model.initialEdges,
    loads,
    positionsLoaded,
    fit,
  );
  return (
    <GraphFlow
      light={light}
      connectMode={connectMode}
      actions={actions}
      nodes={nodes}
      edges={edges}
      onNodesChange={onNodesChange}
      onEdgesChange={onEdgesChange}
      fitView
      deleteKeyCode="Delete"
    >
      <Background variant={BackgroundVariant.Dots} gap={20} size={1} color="var(--graph-bg-dot, rgba(255,255,255,0.05))" />
      <Controls showInteractive={false} className="glass rounded-lg border border-border" />
      <MiniMap nodeColor={minimapNodeColour} maskColor={MINIMAP_MASK} className="glass rounded-lg border border-border" />
    </GraphFlow>
  );
}
