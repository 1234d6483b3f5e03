// What a large graph's drawing shows at a zoom: the moving dash once five units of it make a
// visible dash; arrowheads once they are a few pixels long, and glyphs and labels, while the
// boxes lie few enough over each other that one can be told from the next.
import type { HiddenParts } from "./hiddenParts";
import type { DrawDetail } from "./largeGraphDraw";
import type { GraphLayout } from "./largeGraphLayout";

export const ARROWS_FROM_ZOOM = 0.5;
export const DASHES_FROM_ZOOM = 1;
/**
 * Above this many boxes over a point on the average no label can be read under those over it,
 * nor an arrowhead told from the many ending at the same boxes.
 */
export const DETAIL_UP_TO_COVER = 40;

export function detailAt(zoom: number, hidden: HiddenParts, layout: GraphLayout): DrawDetail {
  const readable = layout.cover <= DETAIL_UP_TO_COVER;
  return { hidden, arrows: readable && zoom >= ARROWS_FROM_ZOOM, withoutAnimated: zoom >= DASHES_FROM_ZOOM, labels: readable };
}
