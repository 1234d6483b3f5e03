import { memo, useEffect, useRef } from "react";
import { useStoreApi } from "@xyflow/react";
import type { CompactGraph } from "./compactGraph";
import type { HiddenParts } from "./hiddenParts";
import { drawDashes } from "./largeGraphDraw";
import { detailAt } from "./largeGraphDetail";
import type { Bounds, GraphLayout } from "./largeGraphLayout";

interface Props {
  graph: CompactGraph;
  layout: GraphLayout;
  family: string;
  light: boolean;
  hidden: HiddenParts;
  /** The zoom the drawing under this layer was made for. */
  zoom: number;
}

/** The component's dash moves ten units in half a second. */
const DASH_PERIOD_MS = 500;
const DASH_TRAVEL = 10;
/** The dash stands still while the view moves, and moves on once the view rests this long. */
const REST_MS = 150;
/** At most this often; a slow drawing waits three times its own time, so the window keeps answering. */
const FRAME_MS = 33;
/** The layer covers the view and this share of it on each side, so a short pan finds it drawn. */
const MARGIN = 0.25;

/**
 * The animated edges of a large graph near the view, drawn dashed and moving as the component
 * draws its animated edges. It lies over the drawing, which leaves those edges out at this zoom.
 */
export const LargeGraphDashes = memo(function LargeGraphDashes({ graph, layout, family, light, hidden, zoom }: Props) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const store = useStoreApi();

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return;
    const root = getComputedStyle(document.documentElement);
    const style = { light, family, variable: (name: string) => root.getPropertyValue(name).trim() };
    const detail = detailAt(zoom, hidden);
    let area: Bounds | null = null;
    let areaZoom = 0;
    let seen = store.getState().transform;
    let movedAt = 0;
    let nextAt = 0;
    let frames = 0;
    let frame = requestAnimationFrame(tick);

    // The view in graph units, and the part of it the graph (with its arrowheads) can reach.
    function viewOf(tx: number, ty: number, scale: number, width: number, height: number, margin: number): Bounds {
      const w = width / scale;
      const h = height / scale;
      const g = layout.bounds;
      const x = Math.max(g.x - DASH_TRAVEL, -tx / scale - w * margin);
      const y = Math.max(g.y - DASH_TRAVEL, -ty / scale - h * margin);
      const right = Math.min(g.x + g.width + DASH_TRAVEL, -tx / scale + w * (1 + margin));
      const bottom = Math.min(g.y + g.height + DASH_TRAVEL, -ty / scale + h * (1 + margin));
      return { x, y, width: Math.max(0, right - x), height: Math.max(0, bottom - y) };
    }
    const within = (inner: Bounds, outer: Bounds) =>
      inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;

    function tick(now: number) {
      frame = requestAnimationFrame(tick);
      const { transform, width, height } = store.getState();
      if (transform !== seen) {
        seen = transform;
        movedAt = now;
      }
      if (now - movedAt < REST_MS || now < nextAt || !canvas || !ctx || width === 0) return;
      const [tx, ty, scale] = transform;
      if (!area || areaZoom !== scale || !within(viewOf(tx, ty, scale, width, height, 0), area)) {
        area = viewOf(tx, ty, scale, width, height, MARGIN);
        areaZoom = scale;
        const pixels = scale * (window.devicePixelRatio || 1);
        canvas.width = Math.ceil(area.width * pixels);
        canvas.height = Math.ceil(area.height * pixels);
        Object.assign(canvas.style, { left: `${area.x}px`, top: `${area.y}px`, width: `${area.width}px`, height: `${area.height}px` });
      }
      const started = performance.now();
      const offset = DASH_TRAVEL * (1 - (now % DASH_PERIOD_MS) / DASH_PERIOD_MS);
      const drawn = drawDashes(ctx, graph, layout, area, scale * (window.devicePixelRatio || 1), offset, style, detail);
      nextAt = now + Math.max(FRAME_MS, 3 * (performance.now() - started));
      canvas.dataset.dashEdges = String(drawn);
      canvas.dataset.dashFrames = String(++frames);
    }

    return () => {
      cancelAnimationFrame(frame);
      canvas.width = canvas.height = 0;
    };
  }, [graph, layout, family, light, hidden, zoom, store]);

  return <canvas ref={canvasRef} className="graph-large-layer graph-large-dashes" />;
});
