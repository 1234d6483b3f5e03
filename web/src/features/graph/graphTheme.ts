// The graph's own colours for both appearances, in a style element that lives while the view is shown.
import { useEffect } from "react";

export const GRAPH_THEME_STYLE_ID = "graph-theme-styles";

export const GRAPH_THEME_CSS = `
:root {
  --graph-edge: rgba(255,255,255,0.3);
  --graph-edge-tag: rgba(255,255,255,0.2);
  --graph-edge-entity: rgba(255,255,255,0.15);
  --graph-edge-note: rgba(255,255,255,0.3);
  --graph-bg-dot: rgba(255,255,255,0.05);
  --graph-mask: rgba(0,0,0,0.6);
  --graph-node-clr: #ffffff;
  --graph-tag-clr: #999999;
  --graph-ent-clr: #666666;
}
.light {
  --graph-edge: rgba(0,0,0,0.25);
  --graph-edge-tag: rgba(0,0,0,0.18);
  --graph-edge-entity: rgba(0,0,0,0.12);
  --graph-edge-note: rgba(0,0,0,0.25);
  --graph-bg-dot: rgba(0,0,0,0.06);
  --graph-mask: rgba(255,255,255,0.6);
  --graph-node-clr: #000000;
  --graph-tag-clr: #666666;
  --graph-ent-clr: #333333;
}
.graph-node-wrapper:hover .graph-node-handle {
  transform: scale(1.5) !important;
}
/* The graph library takes the focus outline from nodes and edges; the keyboard needs to see it. */
.react-flow__node.selectable:focus-visible,
.react-flow__edge.selectable:focus-visible {
  outline: 2px solid hsl(var(--ring));
  outline-offset: 2px;
}
/* An outline is not drawn around an edge's drawing: its line takes the ring's colour instead. */
.react-flow__edge.selectable:focus-visible .react-flow__edge-path {
  stroke: hsl(var(--ring)) !important;
  stroke-width: 2.5 !important;
}
.react-flow__attribution {
  background: transparent;
}
.react-flow__attribution a {
  color: hsl(var(--muted-foreground));
}
.react-flow__pane,
.react-flow__background {
  background: hsl(var(--background)) !important;
  background-color: hsl(var(--background)) !important;
}
`;

/** Adds the style element to the page head while the calling view is mounted. */
export function useGraphThemeStyles(): void {
  useEffect(() => {
    document.getElementById(GRAPH_THEME_STYLE_ID)?.remove();
    const style = document.createElement("style");
    style.id = GRAPH_THEME_STYLE_ID;
    style.textContent = GRAPH_THEME_CSS;
    document.head.appendChild(style);
    return () => {
      document.getElementById(GRAPH_THEME_STYLE_ID)?.remove();
    };
  }, []);
}
