import { memo, useEffect, useRef } from "react";
import { ViewportPortal } from "@xyflow/react";
import { compactEdgeId, type CompactGraph } from "./compactGraph";
import { canvasScale, drawGraph } from "./largeGraphDraw";
import { edgeEnds, type GraphLayout } from "./largeGraphLayout";

interface Props {
  graph: CompactGraph;
  layout: GraphLayout;
  family: string;
  light: boolean;
  /** The selected edge's index, or -1. */
  selectedEdge: number;
}

/**
 * A large graph drawn as one canvas inside the viewport, under the component's own nodes (only
 * the few the pointer is on or that are selected are the component's). The selected edge is
 * drawn over it as one line.
 */
export const LargeGraphLayer = memo(function LargeGraphLayer({ graph, layout, family, light, selectedEdge }: Props) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const { bounds } = layout;

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    // Painted on the next frame: the theme's colour variables are in by then.
    const frame = requestAnimationFrame(() => {
      const scale = canvasScale(bounds, window.devicePixelRatio || 1);
      canvas.width = Math.ceil(bounds.width * scale);
      canvas.height = Math.ceil(bounds.height * scale);
      const ctx = canvas.getContext("2d");
      if (ctx) {
        const root = getComputedStyle(document.documentElement);
        drawGraph(ctx, graph, layout, scale, {
          light,
          family,
          variable: (name) => root.getPropertyValue(name).trim(),
        });
      }
      canvas.dataset.graphDrawn = String(graph.nodeCount);
    });
    return () => cancelAnimationFrame(frame);
  }, [graph, layout, bounds, family, light]);

  // The bitmap is large; give it back as the view closes rather than when the element is collected.
  useEffect(
    () => () => {
      const canvas = canvasRef.current;
      if (canvas) canvas.width = canvas.height = 0;
    },
    [],
  );

  const selected = selectedEdge >= 0 && selectedEdge < graph.edgeCount ? edgeEnds(graph, layout, selectedEdge) : null;
  return (
    <ViewportPortal>
      <canvas
        ref={canvasRef}
        className="graph-large-layer"
        data-nodes={graph.nodeCount}
        data-edges={graph.edgeCount}
        style={{ left: bounds.x, top: bounds.y, width: bounds.width, height: bounds.height }}
      />
      {selected && (
        <svg className="graph-plain-edges">
          <path
            className="selected"
            data-edge-id={compactEdgeId(graph, selectedEdge)}
            d={`M${selected[0]},${selected[1]}L${selected[2]},${selected[3]}`}
            strokeWidth={2}
          />
        </svg>
      )}
    </ViewportPortal>
  );
});
