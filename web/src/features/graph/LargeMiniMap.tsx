import { memo, useEffect, useState } from "react";
import { Panel, useStore, type ReactFlowState } from "@xyflow/react";
import type { CompactGraph } from "./compactGraph";
import type { GraphLayout } from "./largeGraphLayout";
import { runInFrames } from "./frameSteps";
import { MINIMAP_MASK, minimapColour, resolvedColour } from "./minimapColour";

const WIDTH = 200;
const HEIGHT = 150;
const OFFSET_SCALE = 5;
const CORNER = 5;

interface Props {
  graph: CompactGraph;
  layout: GraphLayout;
  light: boolean;
  className: string;
}

// The part of the graph the view shows, in graph units.
const viewOf = (s: ReactFlowState) => {
  const [tx, ty, zoom] = s.transform;
  return `${-tx / zoom},${-ty / zoom},${s.width / zoom},${s.height / zoom}`;
};

/** Nodes drawn between two steps of the picture, at least; a step ends only where a colour's run does. */
const NODES_A_STEP = 2000;

/** The large graph's nodes drawn, in steps, into a picture the size the minimap shows them at. */
function* nodePictureSteps(graph: CompactGraph, layout: GraphLayout): Generator<void, string, void> {
  const { bounds } = layout;
  const scale = Math.min(2, (2 * WIDTH) / Math.max(1, bounds.width), (2 * HEIGHT) / Math.max(1, bounds.height));
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.ceil(bounds.width * scale));
  canvas.height = Math.max(1, Math.ceil(bounds.height * scale));
  const ctx = canvas.getContext("2d");
  if (!ctx) return "";
  const root = getComputedStyle(document.documentElement);
  ctx.setTransform(scale, 0, 0, scale, -bounds.x * scale, -bounds.y * scale);
  // Each run of nodes of one colour is one path, filled once: the colours still lie over each
  // other in the nodes' order. The few colours are read from the page once each.
  const resolved = new Map<string, string>();
  let colour = "";
  let stepFrom = 0;
  ctx.beginPath();
  for (let i = 0; i < graph.nodeCount; i++) {
    const wanted = minimapColour(graph.ids[i]);
    if (wanted !== colour) {
      ctx.fill();
      if (i - stepFrom >= NODES_A_STEP) {
        stepFrom = i;
        yield;
      }
      ctx.beginPath();
      colour = wanted;
      if (!resolved.has(wanted)) resolved.set(wanted, resolvedColour(wanted, root));
      ctx.fillStyle = resolved.get(wanted)!;
    }
    ctx.roundRect(graph.x[i], graph.y[i], layout.width[i], layout.height[i], CORNER);
  }
  ctx.fill();
  const url = canvas.toDataURL();
  // Give the bitmap back now rather than when the element is collected.
  canvas.width = canvas.height = 0;
  return url;
}

/**
 * The minimap of a large graph: its nodes as one picture and the component's own mask over
 * the part not in view; only the mask follows a pan.
 */
export const LargeMiniMap = memo(function LargeMiniMap({ graph, layout, light, className }: Props) {
  const [picture, setPicture] = useState("");
  // Made on later frames, as all work in steps is (the theme's colour variables are in by then),
  // in what the drawing leaves of each frame.
  useEffect(() => runInFrames(nodePictureSteps(graph, layout), setPicture, true), [graph, layout, light]);

  const [vx, vy, vw, vh] = useStore(viewOf).split(",").map(Number);
  const { bounds: b } = layout;
  const left = Math.min(b.x, vx);
  const top = Math.min(b.y, vy);
  const right = Math.max(b.x + b.width, vx + vw);
  const bottom = Math.max(b.y + b.height, vy + vh);
  const viewScale = Math.max((right - left) / WIDTH, (bottom - top) / HEIGHT);
  const offset = OFFSET_SCALE * viewScale;
  const x = left - (viewScale * WIDTH - (right - left)) / 2 - offset;
  const y = top - (viewScale * HEIGHT - (bottom - top)) / 2 - offset;
  const width = viewScale * WIDTH + 2 * offset;
  const height = viewScale * HEIGHT + 2 * offset;
  return (
    <Panel position="bottom-right" className={`react-flow__minimap ${className}`} data-testid="rf__minimap">
      <svg width={WIDTH} height={HEIGHT} viewBox={`${x} ${y} ${width} ${height}`} className="react-flow__minimap-svg">
        {picture && <image href={picture} x={b.x} y={b.y} width={b.width} height={b.height} preserveAspectRatio="none" />}
        <path
          className="react-flow__minimap-mask"
          style={{ fill: MINIMAP_MASK }}
          d={`M${x - offset},${y - offset}h${width + offset * 2}v${height + offset * 2}h${-width - offset * 2}z
        M${vx},${vy}h${vw}v${vh}h${-vw}z`}
          fillRule="evenodd"
          pointerEvents="none"
        />
      </svg>
    </Panel>
  );
});
