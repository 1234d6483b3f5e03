import { describe, expect, it } from "vitest";
import { addTag, mergeTags, removeTag } from "./tags";

describe("addTag", () => {
  it.each([
    [[], " Work ", ["work"]],
    [["work"], " Work ", ["work"]],
    [["a"], "   ", ["a"]],
    [["a"], "B", ["a", "b"]],
  ])("%j + %j gives %j", (tags, entry, expected) => {
    expect(addTag(tags, entry)).toEqual(expected);
  });
});

describe("mergeTags", () => {
  it.each([
    [["work"], ["AI", "work"], ["work", "AI"]],
    [["a"], [], ["a"]],
    [[], ["x", "x", "y"], ["x", "y"]],
    [["ai"], ["AI"], ["ai", "AI"]],
  ])("%j merged with %j gives %j", (tags, incoming, expected) => {
    expect(mergeTags(tags, incoming)).toEqual(expected);
  });
});

describe("removeTag", () => {
  it("removes every equal entry", () => {
    expect(removeTag(["a", "b", "a"], "a")).toEqual(["b"]);
  });
});
