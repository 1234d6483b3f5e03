import { afterEach, describe, expect, it, vi } from "vitest";
import {
  countsLine, countWords, downloadMarkdown, insertHeading, insertListMarker, markdownFile, padTitle, previewLine,
  wrapSelection, wordsSummary,
} from "./writingText";

describe("counts", () => {
  it.each([
    ["", 0, 0],
    ["   \n\t", 0, 5],
    ["one", 1, 3],
    ["two\n   words", 2, 12],
    ["  lead and trail  ", 3, 18],
    ["a\u00a0b\u2003c", 3, 5],
    ["emoji 😀", 2, 8],
  ])("%j has %d words and %d characters", (text, words, chars) => {
    expect(countWords(text)).toBe(words);
    expect(countsLine(text)).toBe(`${words} words \u00b7 ${chars} characters`);
  });

  it("a one-word text is summarised as 1 words", () => expect(wordsSummary("hello")).toBe("1 words"));

  it("the title carries the local date", () => {
    const day = new Date(2026, 2, 9, 15, 0);
    expect(padTitle(day)).toBe(`Writing - ${day.toLocaleDateString()}`);
  });
});

describe("formatting", () => {
  it.each([
    ["bold, nothing selected", wrapSelection("", 0, 0, "**"), "****", [2, 2]],
    ["bold around a word", wrapSelection("say hi now", 4, 6, "**"), "say **hi** now", [6, 8]],
    ["italic around a word", wrapSelection("say hi now", 4, 6, "*"), "say *hi* now", [5, 7]],
    ["heading at the caret", insertHeading("ab", 1, 1), "a# b", [3, 3]],
  ])("%s", (_what, edit, text, selection) => {
    expect(edit.text).toBe(text);
    expect(edit.selection).toEqual(selection);
  });

  it.each([
    ["caret in the middle of the third line", "one\ntwo\nthree", 11, "one\ntwo\n- three"],
    ["caret at the very start", "one\ntwo", 0, "- one\ntwo"],
    ["caret just after a line break", "one\ntwo", 4, "one\n- two"],
    ["caret at the end of the first line", "one\ntwo", 3, "- one\ntwo"],
  ])("list marker: %s", (_what, text, caret, expected) => {
    const edit = insertListMarker(text, caret);
    expect(edit.text).toBe(expected);
    expect(edit.selection).toBeUndefined();
  });
});

describe("preview lines", () => {
  it.each([
    ["# Title", { kind: "h1", text: "Title" }],
    ["## Sub", { kind: "h2", text: "Sub" }],
    ["### Small", { kind: "h3", text: "Small" }],
    ["- item", { kind: "item", text: "item" }],
    ["**strong**", { kind: "bold", text: "strong" }],
    ["**", { kind: "bold", text: "" }],
    ["#Heading", { kind: "paragraph", text: "#Heading" }],
    ["some *italic* text", { kind: "paragraph", text: "some *italic* text" }],
    ["   ", { kind: "break" }],
    ["", { kind: "break" }],
    ["<b>not markup</b>", { kind: "paragraph", text: "<b>not markup</b>" }],
  ])("%j", (line, expected) => expect(previewLine(line)).toEqual(expected));
});

function blobText(blob: Blob): Promise<string> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.readAsText(blob);
  });
}

describe("download", () => {
  afterEach(() => vi.restoreAllMocks());

  it("offers writing.md as text/markdown through a link that is never added to the page", async () => {
    const blobs: Blob[] = [];
    const create = vi.fn((b: Blob) => (blobs.push(b), "blob:quorvane://localhost/1"));
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
      expect(revoke).not.toHaveBeenCalled();
    });
    downloadMarkdown("Hello ünïcode\nline");
    expect(clicked).toHaveLength(1);
    expect(clicked[0].download).toBe("writing.md");
    expect(clicked[0].isConnected).toBe(false);
    expect(revoke).toHaveBeenCalledWith("blob:quorvane://localhost/1");
    expect(blobs[0].type).toBe("text/markdown");
    expect(await blobText(blobs[0])).toBe(markdownFile("Hello ünïcode\nline"));
    expect(markdownFile("x")).toBe("# Untitled\n\nx");
  });
});
