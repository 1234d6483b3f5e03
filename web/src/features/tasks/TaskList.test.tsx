import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { all, byLabel, click, mount, pageText, press, run, typeInto, unmount } from "@/test/testKit";

let native: NativeStandIn;
let rows: Record<string, unknown>[];

const texts = (selector: string) => all(selector).map((r) => r.querySelector("span")!.textContent);

async function mountList() {
  vi.resetModules();
  const { TaskList } = await import("./TaskList");
  const { useTodoStore } = await import("@/stores/useTodoStore");
  await mount(<TaskList />);
  return useTodoStore;
}

beforeEach(() => {
  native = installNativeStandIn();
  rows = [];
  native.on("plugin:sql|select", () => rows);
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  unmount();
  vi.restoreAllMocks();
});

describe("TaskList", () => {
  it("an empty loaded list shows No tasks yet and 0/0", async () => {
    await mountList();
    expect(pageText()).toContain("No tasks yet");
    expect(byLabel("New task").getAttribute("placeholder")).toBe("Add a task...");
    expect(document.querySelector('[data-testid="task-count"]')!.textContent).toBe("0/0");
  });

  it("a failed load shows its own failure line, never Loading... for good, and no count", async () => {
    native.on("plugin:sql|select", () => {
      throw "no such table: todos";
    });
    await mountList();
    expect(pageText()).toContain("Could not load tasks");
    expect(pageText()).not.toContain("Loading...");
    expect(document.querySelector('[data-testid="tasks-failed"]')?.getAttribute("title")).toBe("no such table: todos");
    expect(document.querySelector('[data-testid="task-count"]')).toBeNull();
  });

  it("adds the trimmed text by Enter and by the button, empties the field and keeps the focus", async () => {
    await mountList();
    const field = byLabel("New task") as HTMLInputElement;
    await typeInto(field, "   ");
    expect((byLabel("Add task") as HTMLButtonElement).disabled).toBe(true);
    await press(field, "Enter");
    expect(native.callsOf("plugin:sql|execute")).toHaveLength(0);
    await typeInto(field, "  Buy milk  ");
    await press(field, "Enter");
    await typeInto(field, "Call Ann");
    await click(byLabel("Add task"));
    expect(native.callsOf("plugin:sql|execute").map((c) => (c.args.values as unknown[])[1])).toEqual(["Buy milk", "Call Ann"]);
    expect(texts('[data-testid="task-open"]')).toEqual(["Call Ann", "Buy milk"]);
    expect(field.value).toBe("");
    expect(document.activeElement).toBe(field);
    expect(document.querySelector('[data-testid="task-count"]')!.textContent).toBe("2/2");
  });

  it("open tasks come first, ticked ones after the divider, each group newest first", async () => {
    rows = [
      { id: "c", text: "newest", done: 0, note_id: "", created_at: "2026-03-03T00:00:00.000Z" },
      { id: "b", text: "middle", done: 1, note_id: "", created_at: "2026-03-02T00:00:00.000Z" },
      { id: "a", text: "oldest", done: 0, note_id: "", created_at: "2026-03-01T00:00:00.000Z" },
    ];
    await mountList();
    expect(texts('[data-testid="task-open"]')).toEqual(["newest", "oldest"]);
    expect(texts('[data-testid="task-done"]')).toEqual(["middle"]);
    await click(byLabel("Mark done: newest"));
    expect(texts('[data-testid="task-done"]')).toEqual(["newest", "middle"]);
    expect(document.querySelector('[data-testid="task-count"]')!.textContent).toBe("1/3");
    await click(byLabel("Mark open: newest"));
    expect(texts('[data-testid="task-open"]')).toEqual(["newest", "oldest"]);
    await click(byLabel("Delete task: oldest"));
    expect(native.callsOf("plugin:sql|execute").at(-1)!.args.values).toEqual(["a"]);
    expect(texts('[data-testid="task-open"]')).toEqual(["newest"]);
  });

  it("keys typed while a write runs start the next task, never the one being written", async () => {
    const held: (() => void)[] = [];
    native.on("plugin:sql|execute", () => new Promise((done) => held.push(() => done([1, 0]))));
    await mountList();
    const field = byLabel("New task") as HTMLInputElement;
    await typeInto(field, "first");
    await press(field, "Enter");
    expect(held).toHaveLength(1);
    expect(field.value).toBe("");
    // Typing appends to what the field holds, as keys do.
    await typeInto(field, field.value + "second");
    await press(field, "Enter");
    await typeInto(field, field.value + "th");
    await run(() => held.splice(0).forEach((release) => release()));
    expect(native.callsOf("plugin:sql|execute").map((c) => (c.args.values as unknown[])[1])).toEqual(["first", "second"]);
    expect(field.value).toBe("th");
    expect(texts('[data-testid="task-open"]')).toEqual(["second", "first"]);
  });

  it("a failed add still empties the field and shows nothing new", async () => {
    native.on("plugin:sql|execute", () => {
      throw "database is locked";
    });
    await mountList();
    const field = byLabel("New task") as HTMLInputElement;
    await typeInto(field, "lost");
    await press(field, "Enter");
    expect(field.value).toBe("");
    expect(pageText()).toContain("No tasks yet");
  });

  it("reads the list again at every mount", async () => {
    await mountList();
    unmount();
    const { TaskList } = await import("./TaskList");
    await mount(<TaskList />);
    expect(native.callsOf("plugin:sql|select")).toHaveLength(2);
  });
});
