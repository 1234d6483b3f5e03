// The minimap's colour of a node, by its id's prefix.
import { NOTE_PREFIX, TAG_PREFIX } from "./compactGraph";

export const MINIMAP_MASK = "var(--graph-mask, rgba(0,0,0,0.6))";

export function minimapColour(id: string): string {
  if (id.startsWith(NOTE_PREFIX)) return "var(--graph-node-clr, #ffffff)";
  if (id.startsWith(TAG_PREFIX)) return "var(--graph-tag-clr, #999999)";
  return "var(--graph-ent-clr, #666666)";
}

/** A `var(--name, fallback)` colour as its value on the page's root element. */
export function resolvedColour(colour: string, root: CSSStyleDeclaration): string {
  const m = /^var\((--[\w-]+),\s*(.+)\)$/.exec(colour);
  if (!m) return colour;
  return root.getPropertyValue(m[1]).trim() || m[2];
}
