import { describe, expect, it, vi } from "vitest";
import { storeHarness } from "@/test/storeHarness";
import { rowToTodo, todoInsertValues, type Todo } from "./useTodoStore";

const T = "2026-03-01T10:00:00.000Z";
const DB = "sqlite:quorvane.db";

const harness = storeHarness(async () => (await import("./useTodoStore")).useTodoStore);

function todo(id: string, extra: Partial<Todo> = {}): Todo {
  return { id, text: `task ${id}`, done: false, created_at: T, ...extra };
}

describe("row and page forms", () => {
  it.each([
    [{ id: "a", text: "x", done: 0, note_id: "", created_at: T }, { id: "a", text: "x", done: false, created_at: T }],
    [{ id: "b", text: "y", done: 1, note_id: "", created_at: T }, { id: "b", text: "y", done: true, created_at: T }],
    [{ id: "c", text: "z", done: 2, note_id: "n1", created_at: T }, { id: "c", text: "z", done: true, note_id: "n1", created_at: T }],
    [{ id: "d", text: "w", done: null, note_id: null, created_at: T }, { id: "d", text: "w", done: false, created_at: T }],
  ])("rowToTodo(%o)", (row, expected) => {
    const result = rowToTodo(row);
    expect(result).toEqual(expected);
    expect("note_id" in result).toBe("note_id" in expected);
  });

  it.each([
    [todo("a"), ["a", "task a", 0, "", T]],
    [todo("b", { done: true, note_id: "n" }), ["b", "task b", 1, "n", T]],
  ])("insert values of %o", (t, values) => expect(todoInsertValues(t)).toEqual(values));
});

describe("useTodoStore", () => {
  it("loads in the order received, opening the database once", async () => {
    harness.native.on("plugin:sql|select", () => [
      { id: "new", text: "n", done: 0, note_id: "", created_at: "2026-03-02T00:00:00.000Z" },
      { id: "old", text: "o", done: 1, note_id: "", created_at: T },
    ]);
    const store = await harness.fresh();
    await store.getState().loadTodos();
    await store.getState().loadTodos();
    expect(harness.native.callsOf("plugin:sql|load")).toHaveLength(1);
    expect(harness.native.callsOf("plugin:sql|select")[0].args).toEqual({
      db: DB, query: "SELECT * FROM todos ORDER BY created_at DESC", values: [],
    });
    expect(store.getState().todos.map((t) => [t.id, t.done])).toEqual([["new", false], ["old", true]]);
    expect(store.getState().loaded).toBe(true);
  });

  it("a failed load logs and leaves the store not loaded", async () => {
    harness.native.on("plugin:sql|select", () => {
      throw "no such table: todos";
    });
    const store = await harness.fresh();
    await store.getState().loadTodos();
    expect(store.getState().loaded).toBe(false);
    expect(harness.consoleError.mock.calls).toEqual([["Failed to load todos:", "no such table: todos"]]);
  });

  it("addTodo inserts the five values, then puts the task first", async () => {
    const store = await harness.fresh();
    store.setState({ todos: [todo("older")] });
    await store.getState().addTodo("Buy milk");
    await store.getState().addTodo("Linked", "note-1");
    const inserts = harness.native.callsOf("plugin:sql|execute").map((c) => c.args);
    expect(inserts[0].query).toBe("INSERT INTO todos (id, text, done, note_id, created_at) VALUES ($1, $2, $3, $4, $5)");
    const [id, text, done, noteId, createdAt] = inserts[0].values as unknown[];
    expect(id).toMatch(/^[0-9a-f-]{36}$/);
    expect([text, done, noteId]).toEqual(["Buy milk", 0, ""]);
    expect(createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect((inserts[1].values as unknown[])[3]).toBe("note-1");
    const [linked, milk, older] = store.getState().todos;
    expect(older.id).toBe("older");
    expect(milk).toEqual({ id, text: "Buy milk", done: false, created_at: createdAt });
    expect("note_id" in milk).toBe(false);
    expect(linked.note_id).toBe("note-1");
  });

  it("two tasks with the same text are both kept", async () => {
    const store = await harness.fresh();
    await store.getState().addTodo("same");
    await store.getState().addTodo("same");
    expect(store.getState().todos).toHaveLength(2);
    expect(store.getState().todos[0].id).not.toBe(store.getState().todos[1].id);
  });

  it("toggleTodo sends the new state and inverts it; an unknown id sends nothing", async () => {
    const store = await harness.fresh();
    store.setState({ todos: [todo("a"), todo("b", { done: true })] });
    await store.getState().toggleTodo("a");
    await store.getState().toggleTodo("b");
    await store.getState().toggleTodo("missing");
    expect(harness.native.callsOf("plugin:sql|execute").map((c) => [c.args.query, c.args.values])).toEqual([
      ["UPDATE todos SET done = $1 WHERE id = $2", [1, "a"]],
      ["UPDATE todos SET done = $1 WHERE id = $2", [0, "b"]],
    ]);
    expect(store.getState().todos.map((t) => t.done)).toEqual([true, false]);
    expect(harness.consoleError).not.toHaveBeenCalled();
  });

  it("removeTodo deletes, then drops the task", async () => {
    const store = await harness.fresh();
    store.setState({ todos: [todo("a"), todo("b")] });
    await store.getState().removeTodo("a");
    expect(harness.native.callsOf("plugin:sql|execute")[0].args).toEqual({ db: DB, query: "DELETE FROM todos WHERE id = $1", values: ["a"] });
    expect(store.getState().todos.map((t) => t.id)).toEqual(["b"]);
  });

  it.each([
    ["addTodo", (s: Awaited<ReturnType<typeof harness.fresh>>) => s.getState().addTodo("x"), "Failed to add todo:"],
    ["toggleTodo", (s: Awaited<ReturnType<typeof harness.fresh>>) => s.getState().toggleTodo("a"), "Failed to toggle todo:"],
    ["removeTodo", (s: Awaited<ReturnType<typeof harness.fresh>>) => s.getState().removeTodo("a"), "Failed to remove todo:"],
  ])("a failed %s statement logs its text and changes nothing", async (_name, act, text) => {
    harness.native.on("plugin:sql|execute", () => {
      throw "database is locked";
    });
    const store = await harness.fresh();
    const before = [todo("a")];
    store.setState({ todos: before });
    await act(store);
    expect(store.getState().todos).toBe(before);
    expect(harness.consoleError.mock.calls).toEqual([[text, "database is locked"]]);
  });

  it("a failed opening stays failed for every later action", async () => {
    harness.native.on("plugin:sql|load", () => {
      throw "unable to open database file";
    });
    const store = await harness.fresh();
    await store.getState().loadTodos();
    await store.getState().addTodo("x");
    expect(harness.native.callsOf("plugin:sql|load")).toHaveLength(1);
    expect(harness.consoleError.mock.calls.map((c) => c[0])).toEqual(["Failed to load todos:", "Failed to add todo:"]);
  });

  it("without a UUID source the add fails and logs", async () => {
    const store = await harness.fresh();
    vi.spyOn(crypto, "randomUUID").mockImplementation(() => {
      throw new TypeError("crypto.randomUUID is not a function");
    });
    await store.getState().addTodo("x");
    expect(store.getState().todos).toEqual([]);
    expect(harness.native.callsOf("plugin:sql|execute")).toEqual([]);
    expect(harness.consoleError.mock.calls[0][0]).toBe("Failed to add todo:");
  });
});
