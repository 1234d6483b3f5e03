import { memo, useEffect, useRef, useState } from "react";
import { ViewportPortal, useStore, type ReactFlowState } from "@xyflow/react";
import { compactEdgeId, type CompactGraph } from "./compactGraph";
import { canvasScale, drawGraphSteps, drawNodeSteps, startDrawing, type DrawDetail } from "./largeGraphDraw";
import { drawEdgeLayers } from "./edgeLayers";
import { edgeEnds, type GraphLayout } from "./largeGraphLayout";
import type { HiddenParts } from "./hiddenParts";
import { detailAt } from "./largeGraphDetail";
import { runInFrames } from "./frameSteps";
import { LargeGraphDashes } from "./LargeGraphDashes";

interface Props {
  graph: CompactGraph;
  layout: GraphLayout;
  family: string;
  light: boolean;
  /** The selected edge's index, or -1. */
  selectedEdge: number;
  hidden: HiddenParts;
}

// The zoom in quarter steps of a doubling: the drawing is made again for the zoom it is seen at
// once that has changed by a step, so panning moves a picture of about the view's own pixels.
const zoomStep = (s: ReactFlowState) => Math.pow(2, Math.round(Math.log2(s.transform[2]) * 4) / 4);
/** A zoom gesture goes through many steps; the drawing follows when it rests this long. */
const REDRAW_AFTER_ZOOM_MS = 150;

/** The readable parts that are not hidden. */
function countShown(readable: Uint8Array, hidden: Uint8Array): number {
  let count = 0;
  for (let i = 0; i < readable.length; i++) if (readable[i] && !hidden[i]) count++;
  return count;
}

/** The shown edges that end at a readable node: those drawn with their arrowhead. */
function arrowsShown(graph: CompactGraph, layout: GraphLayout, hidden: HiddenParts): number {
  let count = 0;
  for (let e = 0; e < graph.edgeCount; e++) if (!hidden.edges[e] && layout.readable[graph.target[e]]) count++;
  return count;
}

/**
 * A large graph drawn as one canvas inside the viewport, under the component's own nodes (only
 * the few the pointer is on or that are selected are the component's). The selected edge is
 * drawn over it as one line.
 */
export const LargeGraphLayer = memo(function LargeGraphLayer({ graph, layout, family, light, selectedEdge, hidden }: Props) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const { bounds } = layout;
  const zoom = useStore(zoomStep);
  const drawnFor = useRef<{ graph: CompactGraph; layout: GraphLayout; light: boolean; hidden: HiddenParts } | null>(null);
  // The zoom the drawing was last made for: the dash layer draws what that drawing left out.
  const [paintedZoom, setPaintedZoom] = useState(0);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    // Only a change of zoom waits for the gesture to rest; new content is drawn at once.
    const last = drawnFor.current;
    const zoomOnly = last?.graph === graph && last.layout === layout && last.light === light && last.hidden === hidden;
    let frame = 0;
    let stop = () => {};
    let back: HTMLCanvasElement | null = null;
    const timer = setTimeout(() => (frame = requestAnimationFrame(start)), zoomOnly ? REDRAW_AFTER_ZOOM_MS : 0);
    // Begun on a frame: the theme's colour variables are in by then. Drawn in steps on a canvas
    // of its own, a few milliseconds a frame, and shown once whole; till then the last drawing
    // stays, scaled by the view.
    let began = 0;
    function start() {
      began = performance.now();
      const detail = detailAt(zoom, hidden);
      const scale = canvasScale(bounds, zoom * (window.devicePixelRatio || 1));
      back = document.createElement("canvas");
      back.width = Math.ceil(bounds.width * scale);
      back.height = Math.ceil(bounds.height * scale);
      const ctx = back.getContext("2d");
      if (!ctx) return finish(detail, []);
      const root = getComputedStyle(document.documentElement);
      const style = { light, family, variable: (name: string) => root.getPropertyValue(name).trim() };
      // The edges, most of the work, go to workers while the nodes are drawn here; where the
      // page cannot have workers draw, the whole drawing is made here.
      const layers = drawEdgeLayers(graph, layout, back.width, back.height, scale, detail, style.variable);
      if (!layers) {
        stop = runInFrames(drawGraphSteps(ctx, graph, layout, scale, style, detail), () => finish(detail, []));
        return;
      }
      startDrawing(ctx, bounds, scale);
      let nodesDrawn = false;
      let edges: ImageBitmap[] | null = null;
      let stopped = false;
      const whenBoth = () => nodesDrawn && edges && finish(detail, edges);
      const stopNodes = runInFrames(drawNodeSteps(ctx, graph, layout, style, detail), () => {
        nodesDrawn = true;
        whenBoth();
      });
      stop = () => {
        stopped = true;
        stopNodes();
        layers.stop();
      };
      layers.pictures.then(
        (pictures) => {
          if (stopped) return pictures.forEach((picture) => picture.close());
          edges = pictures;
          whenBoth();
        },
        (error) => {
          // Drawn again here; later drawings too (see drawEdgeLayers).
          console.error("Graph drawing:", error);
          if (stopped) return;
          stopNodes();
          release();
          start();
        },
      );
    }
    function finish(detail: DrawDetail, edges: ImageBitmap[]) {
      if (!canvas) return;
      canvas.width = back?.width ?? 0;
      canvas.height = back?.height ?? 0;
      const out = canvas.getContext("2d");
      for (const picture of edges) {
        out?.drawImage(picture, 0, 0);
        picture.close();
      }
      if (back) out?.drawImage(back, 0, 0);
      release();
      Object.assign(canvas.style, { left: `${bounds.x}px`, top: `${bounds.y}px`, width: `${bounds.width}px`, height: `${bounds.height}px` });
      drawnFor.current = { graph, layout, light, hidden };
      // How many labels and arrowheads the drawing holds, where the boxes leave room for them.
      canvas.dataset.labels = String(countShown(layout.readable, hidden.nodes));
      canvas.dataset.arrows = String(detail.arrows ? arrowsShown(graph, layout, hidden) : 0);
      // Whether workers stroked the edges: a drawing made all on the page is several times slower.
      canvas.dataset.edgesBy = edges.length ? "workers" : "page";
      canvas.dataset.hiddenNodes = String(hidden.nodes.reduce((n, v) => n + v, 0));
      canvas.dataset.hiddenEdges = String(hidden.edges.reduce((n, v) => n + v, 0));
      canvas.dataset.drawMs = (performance.now() - began).toFixed(0);
      canvas.dataset.graphDrawn = String(graph.nodeCount);
      setPaintedZoom(zoom);
    }
    function release() {
      if (back) back.width = back.height = 0;
      back = null;
    }
    return () => {
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      stop();
      release();
    };
  }, [graph, layout, bounds, family, light, zoom, hidden]);

  // The bitmap is large; give it back as the view closes rather than when the element is collected.
  useEffect(() => {
    const canvas = canvasRef.current;
    return () => {
      if (canvas) canvas.width = canvas.height = 0;
    };
  }, []);

  const selected = selectedEdge >= 0 && selectedEdge < graph.edgeCount && !hidden.edges[selectedEdge] ? edgeEnds(graph, layout, selectedEdge) : null;
  return (
    <ViewportPortal>
      <canvas
        ref={canvasRef}
        className="graph-large-layer"
        data-nodes={graph.nodeCount}
        data-edges={graph.edgeCount}
      />
      {detailAt(paintedZoom, hidden).withoutAnimated && (
        <LargeGraphDashes graph={graph} layout={layout} family={family} light={light} hidden={hidden} zoom={paintedZoom} />
      )}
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
