import { describe, expect, it } from "vitest";
import { pictureFileName } from "./pictureChoice";

describe("pictureFileName", () => {
  it.each([
    ["/home/u/Pictures/cat.png", "cat.png"],
    ["cat.png", "cat.png"],
    ["C:\\Users\\u\\dog.jpg", "C:\\Users\\u\\dog.jpg"],
    ["C:\\Users\\u\\dir/", "dir/"],
    ["/tmp/", "/tmp/"],
    ["", "screenshot"],
  ])("%j names %j", (path, name) => {
    expect(pictureFileName(path)).toBe(name);
  });
});
