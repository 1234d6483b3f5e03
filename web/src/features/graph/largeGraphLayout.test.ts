import { describe, expect, it } from "vitest";
import { widthByWords } from "./largeGraphLayout";

// A font with pair kerning, spaces included, and one contextual form that reaches across spaces:
// an x between figures is drawn wider. Widths are in 64ths, as a shaper gives them.
const advance = (c: string) => (c === " " ? 16 : 20 + (c.charCodeAt(0) % 7)) / 64;
const kerning: Record<string, number> = { AV: -3, "T ": -2, " A": -1, "y.": -2, "o ": 1, "  ": 5, "17": -3, "11": 2, " 1": -1 };
function shaped(text: string): number {
  let width = 0;
  for (let i = 0; i < text.length; i++) {
    width += advance(text[i]);
    if (i) width += (kerning[text[i - 1] + text[i]] ?? 0) / 64;
  }
  for (const m of text.matchAll(/\d *x *\d/g)) width += (m[0].length > 3 ? 9 : 4) / 64;
  return width;
}

describe("widthByWords", () => {
  it.each([
    "Graph note 00042",
    "Graph note 1171 of 11177",
    "AVATAR of THE Type",
    "Tea at Tom's: any. Alpha",
    "Why. Also oo A T to go",
    "café naïve Łódź Straße",
    "3x4 and so on further",
    "3 x 4 grid of the room",
    "tasks  with two spaces",
    " starts with a space",
    "short",
    "日本語 と English mixed",
  ])("gives %j the width of the whole text", (text) => {
    expect(widthByWords(text, shaped)).toBe(shaped(text));
  });

  it("measures repeated words once, not every label whole", () => {
    const measured = new Map<string, number>();
    const exact = (t: string) => {
      measured.set(t, (measured.get(t) ?? 0) + 1);
      return shaped(t);
    };
    const kept = new Map<string, number>();
    const once = (t: string) => kept.get(t) ?? (kept.set(t, exact(t)), kept.get(t)!);
    for (let i = 0; i < 200; i++) widthByWords(`Meeting notes about topic ${i % 10}`, once);
    for (let i = 0; i < 200; i++) widthByWords(`Graph note ${String(i * 7919).padStart(6, "0")}`, once);
    expect(measured.size).toBeLessThan(150);
    expect([...measured.keys()].every((t) => t.length <= "Meeting".length)).toBe(true);
  });
});
