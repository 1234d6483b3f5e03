import { describe, expect, it } from "vitest";
import { buildCapturedNote } from "./capturedNote";

describe("buildCapturedNote", () => {
  it("without analysis, picture or title: empty lists, text source, title from the text", () => {
    const note = buildCapturedNote("x".repeat(61), undefined, undefined, undefined);
    expect(note).toMatchObject({
      title: "x".repeat(60) + "...", tags: [], entities: [], connections: [], summary: "", source: "text", image: "",
    });
    expect(note.created_at).toBe(note.updated_at);
  });

  it("with a picture and a title: a screenshot note carrying the path and the given title", () => {
    const analysis = { summary: "", tags: ["cat"], entities: [], connections: [] };
    const note = buildCapturedNote("[Screenshot: cat.png]", analysis, "/home/u/cat.png", "Screenshot - 1/2/2026");
    expect(note).toMatchObject({
      title: "Screenshot - 1/2/2026", content: "[Screenshot: cat.png]", tags: ["cat"], source: "screenshot", image: "/home/u/cat.png",
    });
  });
});
