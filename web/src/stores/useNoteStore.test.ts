import { describe, expect, it, vi } from "vitest";
import type { NoteState } from "./useNoteStore";
import { FIXTURE_TIME as T, note } from "@/test/noteFixture";
import { storeHarness } from "@/test/storeHarness";

function row(id: string, extra: Record<string, unknown> = {}) {
  return { ...note(id), tags: "[]", entities: "[]", connections: "[]", image: null, ...extra };
}

const harness = storeHarness(async () => (await import("./useNoteStore")).useNoteStore);

describe("loadNotes", () => {
  it("opens the database once and maps the rows in their order", async () => {
    harness.native.on("plugin:sql|select", () => [row("b", { tags: '["x"]' }), row("a")]);
    const store = await harness.fresh();
    expect(await store.getState().loadNotes()).toBe(true);
    await store.getState().loadNotes();
    expect(harness.native.callsOf("plugin:sql|load")).toEqual([{ cmd: "plugin:sql|load", args: { db: "sqlite:quorvane.db" } }]);
    expect(harness.native.callsOf("plugin:sql|select")[0].args).toEqual({
      db: "sqlite:quorvane.db", query: "SELECT * FROM notes ORDER BY created_at DESC", values: [], keptTag: "",
    });
    const { notes, loaded, loading } = store.getState();
    expect(notes.map((n) => n.id)).toEqual(["b", "a"]);
    expect(notes[0].tags).toEqual(["x"]);
    expect(notes[1].image).toBe("");
    expect({ loaded, loading }).toEqual({ loaded: true, loading: false });
  });

  it("a row whose lists are not JSON reads as empty lists, is named once, and every other row shows", async () => {
    const store = await harness.fresh();
    const rows = Array.from({ length: 50 }, (_, i) => row(`n${i}`, { tags: '["t"]' }));
    rows[17] = row("bad", { tags: "{bad", connections: "not json" });
    harness.native.on("plugin:sql|select", () => rows);
    expect(await store.getState().loadNotes()).toBe(true);
    const { notes, loadError } = store.getState();
    expect(notes.map((n) => n.id)).toEqual(rows.map((r) => r.id));
    expect(notes[17]).toMatchObject({ id: "bad", title: "Title bad", tags: [], connections: [] });
    expect(notes[18].tags).toEqual(["t"]);
    expect(loadError).toBeNull();
    expect(harness.consoleError.mock.calls).toEqual([["Failed to read note bad: tags, connections not a JSON list, read as empty"]]);
    expect(harness.native.callsOf("plugin:sql|execute")).toEqual([]);
  });

  it("a reload answering the same rows gives a new list of the same records; changed rows or a list changed since are read", async () => {
    let rows = [row("a"), row("b")];
    harness.native.on("plugin:sql|select", () => rows);
    const store = await harness.fresh();
    await store.getState().loadNotes();
    const first = store.getState().notes;
    expect(store.getState().loads).toBe(1);
    const seen: boolean[] = [];
    store.subscribe((s) => seen.push(s.loading));
    await store.getState().loadNotes();
    const second = store.getState().notes;
    expect(second).not.toBe(first);
    expect(second).toHaveLength(2);
    second.forEach((n, i) => expect(n).toBe(first[i]));
    expect(store.getState().loads).toBe(2);
    expect(seen).toEqual([true, false]);
    expect(harness.native.callsOf("plugin:sql|select")[1].args.keptTag).toBe(JSON.stringify(rows));
    // The new list is the one the next tag stands for.
    await store.getState().loadNotes();
    expect(harness.native.callsOf("plugin:sql|select")[2].args.keptTag).toBe(JSON.stringify(rows));
    expect(store.getState().notes[0]).toBe(first[0]);

    await store.getState().addNote(note("c"));
    await store.getState().loadNotes();
    expect(harness.native.callsOf("plugin:sql|select")[3].args.keptTag).toBe("");
    expect(store.getState().notes.map((n) => n.id)).toEqual(["a", "b"]);
    expect(store.getState().notes[0]).not.toBe(first[0]);

    rows = [row("a", { title: "Changed" }), row("b")];
    await store.getState().loadNotes();
    expect(store.getState().notes[0].title).toBe("Changed");
  });

  it("a failed opening stays failed: every later action logs its own text with the same error", async () => {
    harness.native.on("plugin:sql|load", () => {
      throw "unable to open database file";
    });
    const store = await harness.fresh();
    await store.getState().loadNotes();
    await store.getState().addNote(note("x"));
    await store.getState().removeNote("x");
    expect(harness.native.callsOf("plugin:sql|load")).toHaveLength(1);
    expect(harness.consoleError.mock.calls).toEqual([
      ["Failed to load notes:", "unable to open database file"],
      ["Failed to add note:", "unable to open database file"],
      ["Failed to remove note:", "unable to open database file"],
    ]);
    expect(store.getState().notes).toEqual([]);
  });
});

describe("writes go to the database first, memory after success", () => {
  it("addNote inserts, then puts the record first, unchanged", async () => {
    const store = await harness.fresh();
    store.setState({ notes: [note("old")] });
    let listAtWrite: string[] = [];
    harness.native.on("plugin:sql|execute", () => {
      listAtWrite = store.getState().notes.map((n) => n.id);
      return [1, 1];
    });
    const added = note("new");
    expect(await store.getState().addNote(added)).toBe(true);
    expect(listAtWrite).toEqual(["old"]);
    expect(store.getState().notes[0]).toBe(added);
    expect("image" in store.getState().notes[0]).toBe(false);
    expect(harness.native.callsOf("plugin:sql|execute")[0].args.values).toEqual([
      "new", "Title new", "body", "[]", "[]", "[]", "", "text", "", T, T,
    ]);
  });

  it("a reload that lands between the insert and the list update leaves the note in the list once", async () => {
    const store = await harness.fresh();
    store.setState({ notes: [note("old")] });
    harness.native.on("plugin:sql|select", () => [row("new"), row("old")]);
    harness.native.on("plugin:sql|execute", async () => {
      await store.getState().loadNotes();
      return [1, 1];
    });
    expect(await store.getState().addNote(note("new"))).toBe(true);
    expect(store.getState().notes.map((n) => n.id)).toEqual(["new", "old"]);
  });

  it.each([
    ["addNote", (s: NoteState) => s.addNote(note("new")), [row("new"), row("old")], ["new:Title new", "old:Title old"]],
    ["updateNote", (s: NoteState) => s.updateNote("old", { title: "Changed" }), [row("old", { title: "Changed" })], ["old:Changed"]],
    ["removeNote", (s: NoteState) => s.removeNote("old"), [], []],
  ])("a reload that read before %s and lands after it reads again and keeps the change", async (_, write, stored, shown) => {
    const store = await harness.fresh();
    let rows = [row("old")];
    let writeDuringRead: (() => Promise<boolean>) | null = () => write(store.getState());
    harness.native.on("plugin:sql|select", async () => {
      const read = rows;
      const w = writeDuringRead;
      writeDuringRead = null;
      if (w) expect(await w()).toBe(true);
      return read;
    });
    harness.native.on("plugin:sql|execute", () => {
      rows = stored;
      return [1, 1];
    });
    expect(await store.getState().loadNotes()).toBe(true);
    expect(store.getState().notes.map((n) => `${n.id}:${n.title}`)).toEqual(shown);
    expect(harness.native.callsOf("plugin:sql|select")).toHaveLength(2);
  });

  it("updateNote sends the update and merges the change with a fresh updated_at", async () => {
    const store = await harness.fresh();
    store.setState({ notes: [note("a"), note("b")] });
    expect(await store.getState().updateNote("b", { title: "New" })).toBe(true);
    const sent = harness.native.callsOf("plugin:sql|execute")[0].args;
    expect(sent.query).toBe("UPDATE notes SET title = $1, updated_at = $2 WHERE id = $3");
    const [title, updatedAt, id] = sent.values as string[];
    expect([title, id]).toEqual(["New", "b"]);
    expect(store.getState().notes[1]).toEqual({ ...note("b"), title: "New", updated_at: updatedAt });
    expect(store.getState().notes[0]).toEqual(note("a"));
  });

  it("updateNote with an empty id sends and logs nothing", async () => {
    const store = await harness.fresh();
    expect(await store.getState().updateNote("", { title: "x" })).toBe(false);
    expect(harness.native.calls).toEqual([]);
    expect(harness.consoleError).not.toHaveBeenCalled();
  });

  it("removeNote deletes, then drops the record keeping the others' order", async () => {
    const store = await harness.fresh();
    store.setState({ notes: [note("a"), note("b"), note("c")] });
    expect(await store.getState().removeNote("b")).toBe(true);
    expect(harness.native.callsOf("plugin:sql|execute")[0].args).toMatchObject({ query: "DELETE FROM notes WHERE id = $1", values: ["b"] });
    expect(store.getState().notes.map((n) => n.id)).toEqual(["a", "c"]);
  });

  it.each([
    ["addNote", "Failed to add note:", (s: Store) => s.getState().addNote(note("z"))],
    ["updateNote", "Failed to update note:", (s: Store) => s.getState().updateNote("a", { title: "x" })],
    ["removeNote", "Failed to remove note:", (s: Store) => s.getState().removeNote("a")],
  ])("a failed %s answers false, logs and leaves the list unchanged", async (_name, text, action) => {
    const store = await harness.fresh();
    const before = [note("a")];
    store.setState({ notes: before });
    harness.native.on("plugin:sql|execute", () => {
      throw "UNIQUE constraint failed: notes.id";
    });
    expect(await action(store)).toBe(false);
    expect(store.getState().notes).toBe(before);
    expect(harness.consoleError.mock.calls).toEqual([[text, "UNIQUE constraint failed: notes.id"]]);
  });
});

type Store = Awaited<ReturnType<typeof harness.fresh>>;

describe("derived counts", () => {
  it("weeklyNotes counts notes younger than seven days; recentNotes takes five by default", async () => {
    const store = await harness.fresh();
    const now = Date.now();
    vi.spyOn(Date, "now").mockReturnValue(now);
    const at = (ms: number) => new Date(now - ms).toISOString();
    const week = 604_800_000;
    store.setState({
      notes: [
        note("1", { created_at: at(week - 1), connections: ["a", "b"] }),
        note("2", { created_at: at(week) }),
        note("3", { connections: ["c"] }),
        note("4"), note("5"), note("6"),
      ],
    });
    expect(store.getState().weeklyNotes()).toBe(1);
    expect(store.getState().totalConnections()).toBe(3);
    expect(store.getState().recentNotes().map((n) => n.id)).toEqual(["1", "2", "3", "4", "5"]);
    expect(store.getState().totalNotes()).toBe(6);
  });
});
