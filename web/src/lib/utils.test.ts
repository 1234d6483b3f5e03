import { afterEach, describe, expect, it, vi } from "vitest";
import { cn, formatDate, generateId, truncateText } from "./utils";

describe("truncateText", () => {
  it.each([
    ["abcde", 5, "abcde"],
    ["abcdef", 5, "abcde..."],
    ["", 0, ""],
    ["a", 0, "..."],
    ["short", 60, "short"],
  ])("truncateText(%j, %i) is %j", (text, n, expected) => {
    expect(truncateText(text, n)).toBe(expected);
  });

  it("a text one unit longer than n gives n + 3 units", () => {
    expect(truncateText("x".repeat(41), 40)).toHaveLength(43);
  });
});

describe("cn", () => {
  // What the components rely on: a caller's class replaces the component's own
  // class of the same kind, the theme's colour names are colours, and
  // conditional inputs drop out.
  it.each([
    [["h-10 px-4 py-2", "h-8 px-3"], "py-2 h-8 px-3"],
    [["text-sm text-muted-foreground", "text-primary"], "text-sm text-primary"],
    [["glass", { "w-full": true, hidden: false }, undefined, false], "glass w-full"],
  ] as [unknown[], string][])("cn(%j) is %j", (inputs, expected) => {
    expect(cn(...(inputs as Parameters<typeof cn>))).toBe(expected);
  });
});

describe("formatDate", () => {
  it("of an invalid text answers the date's own text and does not throw", () => {
    expect(formatDate("not a date")).toBe("Invalid Date");
  });

  it("writes month, day, year and a 12-hour time", () => {
    const local = new Date(2026, 11, 14, 9, 5).toISOString();
    expect(formatDate(local)).toMatch(/^Dec 14, 2026, 09:05\s?AM$/);
  });
});

describe("generateId", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("is a version 4 UUID where the web view offers one", () => {
    expect(generateId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("without a UUID source is a non-empty base-36 text that does not repeat", () => {
    vi.stubGlobal("crypto", {});
    const ids = new Set(Array.from({ length: 200 }, generateId));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[0-9a-z]+$/);
  });
});
