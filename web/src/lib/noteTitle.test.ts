import { describe, expect, it } from "vitest";
import { titleFromText } from "./noteTitle";

const emoji = "\u{1F600}"; // two UTF-16 units

describe("titleFromText", () => {
  it.each([
    ["60 units stay whole", "a".repeat(60), "a".repeat(60)],
    ["61 units are cut to 60 and ...", "a".repeat(61), "a".repeat(60) + "..."],
    ["leading blanks and line breaks are kept", "\n  " + "b".repeat(60), "\n  " + "b".repeat(57) + "..."],
    ["an emoji across the cut is left out whole", "a".repeat(59) + emoji + "z", "a".repeat(59) + "..."],
    ["an emoji ending at the cut stays", "a".repeat(58) + emoji + "z", "a".repeat(58) + emoji + "..."],
    ["a text of emoji only is cut between pairs", emoji.repeat(31), emoji.repeat(30) + "..."],
    ["an emoji text of exactly 60 units stays whole", emoji.repeat(30), emoji.repeat(30)],
  ])("%s", (_name, text, title) => {
    expect(titleFromText(text)).toBe(title);
    expect(encodeURIComponent(titleFromText(text))).toBeTruthy(); // throws on a lone surrogate
  });
});
