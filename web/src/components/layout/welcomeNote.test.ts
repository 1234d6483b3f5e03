import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";

let native: NativeStandIn;

async function firstLoad() {
  vi.resetModules();
  const { loadNotesWithWelcome } = await import("./welcomeNote");
  const { useNoteStore } = await import("@/stores/useNoteStore");
  await loadNotesWithWelcome();
  return useNoteStore.getState();
}

beforeEach(() => {
  native = installNativeStandIn();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("the welcome note", () => {
  it("is written when the first load succeeds and finds no notes", async () => {
    const state = await firstLoad();
    const inserts = native.callsOf("plugin:sql|execute");
    expect(inserts).toHaveLength(1);
    const values = inserts[0].args.values as string[];
    expect(values.slice(1, 9)).toEqual([
      "Welcome to Quorvane!",
      "This is your first note.\n\nTry:\n- Capture thoughts with + button\n- Connect ideas in Knowledge Graph\n" +
        "- Focus with Pomodoro timer\n- Write in the Writing Pad\n\nYour data stays on your machine.",
      '["welcome","getting-started"]',
      '["Quorvane"]',
      '["Productivity","Knowledge Management"]',
      "Welcome note",
      "text",
      "",
    ]);
    expect(state.notes.map((n) => n.title)).toEqual(["Welcome to Quorvane!"]);
  });

  it.each([
    ["the first load finds notes", () => native.on("plugin:sql|select", () => [{ id: "a", title: "A", content: "", created_at: "t", updated_at: "t" }])],
    ["the first load fails", () => native.on("plugin:sql|select", () => { throw "database is locked"; })],
    ["the database cannot be opened", () => native.on("plugin:sql|load", () => { throw "unable to open database file"; })],
  ])("is not written when %s", async (_name, arrange) => {
    arrange();
    await firstLoad();
    expect(native.callsOf("plugin:sql|execute")).toEqual([]);
  });
});
