// Contrast as people read it: relative luminance of sRGB colours, colours laid over what lies
// under them, and the ratios text and control edges need.

/** "rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)" as [r, g, b, a]. */
export function parseColour(css) {
  const [r, g, b, a = 1] = css.match(/-?\d+(\.\d+)?/g).map(Number);
  return [r, g, b, a];
}

/** An [r, g, b, a] colour laid over an opaque [r, g, b] one. */
export function over([r, g, b, a], [br, bg, bb]) {
  return [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a)];
}

function channel(v) {
  const c = v / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function luminance([r, g, b]) {
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

/** The contrast ratio of two opaque colours, from 1 to 21. */
export function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/** What text of this size in CSS pixels needs: 3:1 from 18 px, else 4.5:1. */
export const textNeeds = (px) => (px >= 18 ? 3 : 4.5);

/** What the edge of a control that only its edge marks needs. */
export const EDGE_NEEDS = 3;

/** The colour most pixels of a box have: the background under a text, whose glyphs take fewer. */
export function commonColour(shot, { left, top, width, height }) {
  const counts = new Map();
  let best = null;
  let most = 0;
  for (let y = Math.max(0, Math.ceil(top)); y < Math.min(shot.height, Math.floor(top + height)); y++) {
    for (let x = Math.max(0, Math.ceil(left)); x < Math.min(shot.width, Math.floor(left + width)); x++) {
      const px = shot.rgbAt(x, y);
      const key = px.join(",");
      const n = (counts.get(key) ?? 0) + 1;
      counts.set(key, n);
      if (n > most) [most, best] = [n, px];
    }
  }
  return best;
}

/** The median contrast of a row of a control's edge with the row `out` pixels away from it. */
function rowContrast(shot, { left, width }, edgeY, out) {
  const found = [];
  for (let i = 1; i <= 9; i++) {
    const x = Math.round(left + width * (0.2 + 0.06 * i));
    const outside = shot.rgbAt(x, Math.min(shot.height - 1, Math.max(0, edgeY + out)));
    let best = 1;
    for (const y of [edgeY - 1, edgeY, edgeY + 1]) {
      if (y >= 0 && y < shot.height) best = Math.max(best, contrast(shot.rgbAt(x, y), outside));
    }
    found.push(best);
  }
  return found.sort((a, b) => a - b)[Math.floor(found.length / 2)];
}

/**
 * The contrast of a control's edge with what lies just outside it, read off the screen at a few
 * points along its top and bottom (the median, so a glyph or a corner nearby does not decide); the
 * better of the two, as a scroll box may clip one of them away.
 */
export function edgeContrast(shot, box) {
  const top = Math.floor(box.top);
  const bottom = Math.ceil(box.top + box.height) - 1;
  return Math.max(rowContrast(shot, box, top, -3), rowContrast(shot, box, bottom, 3));
}
