import { memo, useEffect, useRef } from "react";
import { useStoreApi } from "@xyflow/react";
import type { CompactGraph } from "./compactGraph";
import { runInFrames } from "./frameSteps";
import type { HiddenParts } from "./hiddenParts";
import { animatedEdgesIn, drawDashSteps } from "./largeGraphDraw";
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
/**
 * The dash is drawn at this many places along its way, once each, and the pictures are shown
 * in turn: a frame of the animation then costs one copy, however many edges it holds.
 */
const PHASES = 5;
/** With more edges than this near the view they cannot be told apart: one still picture of their dash. */
const MOVING_EDGES_MOST = 8000;
/** The pictures are made again once the view rests this long after it moved; till then the dash stands. */
const REST_MS = 150;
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
    const { arrows } = detailAt(zoom, hidden);
    let area: Bounds | null = null;
    let areaZoom = 0;
    let seen = store.getState().transform;
    let movedAt = 0;
    let frames = 0;
    let shownPhase = -1;
    // The pictures shown, and those being drawn for a new place.
    let pictures: HTMLCanvasElement[] = [];
    let making: { pictures: HTMLCanvasElement[]; stop: () => void } | null = null;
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

    function* makePictures(place: Bounds, pixels: number, list: HTMLCanvasElement[]): Generator<void, void, void> {
      const edges = animatedEdgesIn(graph, layout, place, hidden);
      let count = 0;
      for (const one of edges.values()) count += one.length;
      const phases = count > MOVING_EDGES_MOST ? 1 : PHASES;
      canvas!.dataset.dashEdges = String(count);
      for (let p = 0; p < phases; p++) {
        const picture = document.createElement("canvas");
        picture.width = Math.ceil(place.width * pixels);
        picture.height = Math.ceil(place.height * pixels);
        list.push(picture);
        const pctx = picture.getContext("2d");
        if (!pctx) return;
        yield* drawDashSteps(pctx, graph, layout, place, pixels, DASH_TRAVEL * (1 - p / PHASES), style, edges, arrows);
      }
    }

    function release(list: HTMLCanvasElement[]) {
      for (const picture of list) picture.width = picture.height = 0;
    }

    function tick(now: number) {
      frame = requestAnimationFrame(tick);
      const { transform, width, height } = store.getState();
      if (transform !== seen) {
        seen = transform;
        movedAt = now;
      }
      if (!canvas || !ctx || width === 0) return;
      const [tx, ty, scale] = transform;
      const resting = now - movedAt >= REST_MS;
      if (resting && !making && (!area || areaZoom !== scale || !within(viewOf(tx, ty, scale, width, height, 0), area))) {
        const place = viewOf(tx, ty, scale, width, height, MARGIN);
        const list: HTMLCanvasElement[] = [];
        const shown = () => {
          release(pictures);
          pictures = list;
          making = null;
          canvas.width = pictures[0]?.width ?? 0;
          canvas.height = pictures[0]?.height ?? 0;
          Object.assign(canvas.style, { left: `${place.x}px`, top: `${place.y}px`, width: `${place.width}px`, height: `${place.height}px` });
          shownPhase = -1;
        };
        // Made in what the drawing under them leaves of each frame: a new drawing goes first.
        making = { pictures: list, stop: runInFrames(makePictures(place, scale * (window.devicePixelRatio || 1), list), shown, true) };
        areaZoom = scale;
        area = place;
      }
      // The dash stands while the view moves.
      if (!resting || pictures.length === 0) return;
      const phase = pictures.length === 1 ? 0 : Math.floor(((now % DASH_PERIOD_MS) / DASH_PERIOD_MS) * PHASES);
      if (phase === shownPhase) return;
      shownPhase = phase;
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      ctx.drawImage(pictures[phase], 0, 0);
      canvas.dataset.dashFrames = String(++frames);
    }

    return () => {
      cancelAnimationFrame(frame);
      release(pictures);
      if (making) {
        making.stop();
        release(making.pictures);
      }
      canvas.width = canvas.height = 0;
    };
  }, [graph, layout, family, light, hidden, zoom, store]);

  return <canvas ref={canvasRef} className="graph-large-layer graph-large-dashes" />;
});
