import { memo, useMemo, type MouseEvent } from "react";
import { ViewportPortal, type EdgeMouseHandler } from "@xyflow/react";
import type { GraphEdgeRecord, GraphNodeRecord } from "./graphModel";

/** From this many edges the graph draws them in one plain layer instead of one component each. */
export const PLAIN_EDGES_FROM = 2000;

interface Props {
  nodes: readonly GraphNodeRecord[];
  edges: readonly GraphEdgeRecord[];
  selectedId: string | null;
  onSelect: EdgeMouseHandler<GraphEdgeRecord>;
}

interface Drawn {
  edge: GraphEdgeRecord;
  d: string;
}

// Straight from the source's right side to the target's left side, where the handles sit.
function layout(nodes: readonly GraphNodeRecord[], edges: readonly GraphEdgeRecord[]): Drawn[] {
  const byId = new Map<string, GraphNodeRecord>();
  for (const node of nodes) byId.set(node.id, node);
  const drawn: Drawn[] = [];
  for (const edge of edges) {
    const source = byId.get(edge.source);
    const target = byId.get(edge.target);
    if (!source?.measured?.width || !target?.measured?.height) continue;
    const sx = source.position.x + source.measured.width;
    const sy = source.position.y + (source.measured.height ?? 0) / 2;
    const tx = target.position.x;
    const ty = target.position.y + target.measured.height / 2;
    drawn.push({ edge, d: `M${sx.toFixed(1)},${sy.toFixed(1)}L${tx.toFixed(1)},${ty.toFixed(1)}` });
  }
  return drawn;
}

/**
 * The edges of a large graph as plain straight lines without arrowheads in one SVG inside the
 * viewport: panning moves the layer without touching thousands of edge components, and at the
 * zoom that shows such a graph the curves and arrowheads cannot be told apart anyway.
 */
export const PlainEdgeLayer = memo(function PlainEdgeLayer({ nodes, edges, selectedId, onSelect }: Props) {
  const drawn = useMemo(() => layout(nodes, edges), [nodes, edges]);
  const byId = useMemo(() => new Map(edges.map((e) => [e.id, e])), [edges]);
  const onClick = (event: MouseEvent<SVGSVGElement>) => {
    const id = (event.target as Element).getAttribute("data-edge-id");
    const edge = id ? byId.get(id) : undefined;
    if (!edge) return;
    event.stopPropagation();
    onSelect(event, edge);
  };
  return (
    <ViewportPortal>
      <svg className="graph-plain-edges nopan" onClick={onClick} data-testid="plain-edges">
        {drawn.map(({ edge, d }) => (
          <path
            key={edge.id}
            d={d}
            data-edge-id={edge.id}
            className={edge.id === selectedId ? "selected" : undefined}
            stroke={edge.style?.stroke ?? "var(--graph-edge, rgba(255,255,255,0.3))"}
            strokeWidth={edge.style?.strokeWidth ?? 2}
          />
        ))}
      </svg>
    </ViewportPortal>
  );
});
