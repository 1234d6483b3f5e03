// What a large graph's drawing shows at a zoom: the moving dash once five units of it make a
// visible dash, and arrowheads once they are a few pixels long. Glyphs, labels and arrowheads
// are then drawn box by box, where the boxes leave room to read them (boxRoom.ts).
import type { HiddenParts } from "./hiddenParts";
import type { DrawDetail } from "./largeGraphDraw";

export const ARROWS_FROM_ZOOM = 0.5;
export const DASHES_FROM_ZOOM = 1;

export function detailAt(zoom: number, hidden: HiddenParts): DrawDetail {
  return { hidden, arrows: zoom >= ARROWS_FROM_ZOOM, withoutAnimated: zoom >= DASHES_FROM_ZOOM };
}
