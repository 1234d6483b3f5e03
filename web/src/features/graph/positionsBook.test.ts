import { describe, expect, it } from "vitest";
import type { PositionsMap } from "./graphModel";
import { PositionsBook } from "./positionsBook";

function bookWithSaves() {
  const saves: PositionsMap[] = [];
  const book = new PositionsBook(async (map) => {
    saves.push(map);
  });
  return { book, saves };
}

describe("PositionsBook", () => {
  it("saves the whole map at each drag end once the saved map was read", () => {
    const { book, saves } = bookWithSaves();
    book.arrive({ "note-a": { x: 1, y: 1 } });
    expect(saves).toEqual([]);
    expect(book.record("tag-t", { x: 2, y: 3 })).toEqual({ "note-a": { x: 1, y: 1 }, "tag-t": { x: 2, y: 3 } });
    book.record("note-a", { x: 4, y: 5 });
    expect(saves).toEqual([
      { "note-a": { x: 1, y: 1 }, "tag-t": { x: 2, y: 3 } },
      { "note-a": { x: 4, y: 5 }, "tag-t": { x: 2, y: 3 } },
    ]);
  });

  it("never replaces the saved map by the drags that ended before it was read", () => {
    const { book, saves } = bookWithSaves();
    expect(book.record("note-new", { x: 9, y: 9 })).toBeNull();
    expect(book.record("note-old", { x: 7, y: 7 })).toBeNull();
    expect(saves).toEqual([]);
    const merged = book.arrive({ "note-old": { x: 0, y: 0 }, "tag-kept": { x: 1, y: 2 } });
    const expected = { "note-old": { x: 7, y: 7 }, "tag-kept": { x: 1, y: 2 }, "note-new": { x: 9, y: 9 } };
    expect(merged).toEqual(expected);
    expect(saves).toEqual([expected]);
  });

  it("keeps entries of nodes that went away", () => {
    const { book } = bookWithSaves();
    book.arrive({ "tag-gone": { x: 3, y: 3 } });
    expect(book.record("note-a", { x: 1, y: 1 })).toHaveProperty("tag-gone", { x: 3, y: 3 });
  });
});
