// The sizes that make up a graph node's box, by kind: GraphNode's styles and the large graph's
// layout both read them here, so a node lifted out of the drawing lands exactly on its drawing.

export interface NodeBox {
  font: number;
  weight: number;
  glyph: string;
  glyphFont: number;
  padX: number;
  padY: number;
}

export const NOTE_BOX: NodeBox = { font: 14, weight: 600, glyph: "■", glyphFont: 11, padX: 18, padY: 10 };
export const OTHER_BOX: NodeBox = { font: 12, weight: 500, glyph: "○", glyphFont: 10, padX: 12, padY: 6 };
/** Between the glyph and the label. */
export const GLYPH_GAP = 6;
export const BORDER = 1;
export const RADIUS = 12;
/** The picture variant: a picture of this size inside the border, its label on a strip over its foot. */
export const PICTURE = { width: 160, height: 120, labelFont: 10 };

export function nodeBoxOf(isNote: boolean): NodeBox {
  return isNote ? NOTE_BOX : OTHER_BOX;
}
