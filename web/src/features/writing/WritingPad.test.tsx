import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { byLabel, byText, click, mount, run, typeInto, unmount } from "@/test/testKit";
import { COUNTS_PAUSE_MS } from "./WritingPad";

let native: NativeStandIn;

async function mountPad() {
  vi.resetModules();
  const { WritingPad } = await import("./WritingPad");
  const { useNoteStore } = await import("@/stores/useNoteStore");
  await mount(<WritingPad />);
  return { WritingPad, useNoteStore };
}

const status = () => document.querySelector('[data-testid="writing-status"]')!.textContent!.trim();
const counts = () => document.querySelector('[data-testid="writing-counts"]')!.textContent;
const area = () => byLabel("Writing") as HTMLTextAreaElement;
const wait = (ms: number) => run(() => vi.advanceTimersByTime(ms));
const statements = () => native.callsOf("plugin:sql|execute").map((c) => c.args);

beforeEach(() => {
  vi.useFakeTimers();
  native = installNativeStandIn();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  unmount();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("WritingPad", () => {
  it("starts empty and unsaved, and saves nothing after 30 s", async () => {
    await mountPad();
    expect(counts()).toBe("0 words · 0 characters");
    expect(status()).toBe("Unsaved changes");
    await wait(30_000);
    expect(statements()).toEqual([]);
    expect((byText("Save") as HTMLButtonElement).disabled).toBe(true);
  });

  it("autosaves one note 30 s after the last change, then updates the same note", async () => {
    const { useNoteStore } = await mountPad();
    await typeInto(area(), "two\n   words");
    // The counts follow once the keys pause, never on the key's own turn.
    expect(counts()).toBe("0 words · 0 characters");
    await wait(COUNTS_PAUSE_MS);
    expect(counts()).toBe("2 words · 12 characters");
    await wait(20_000);
    await typeInto(area(), "two\n   words!");
    await wait(20_000);
    expect(statements()).toEqual([]);
    await wait(10_000);
    expect(status()).toBe("Autosaved");
    const [insert] = statements();
    const values = insert.values as unknown[];
    expect(values.slice(1, 9)).toEqual([
      `Writing - ${new Date().toLocaleDateString()}`, "two\n   words!", '["writing"]', "[]", "[]", "2 words", "text", "",
    ]);
    const id = values[0];
    await typeInto(area(), "two\n   words! more");
    expect(status()).toBe("Unsaved changes");
    await wait(30_000);
    const update = statements()[1];
    expect(update.query).toBe("UPDATE notes SET title = $1, content = $2, summary = $3, updated_at = $4 WHERE id = $5");
    expect((update.values as unknown[])[4]).toBe(id);
    expect((update.values as unknown[])[2]).toBe("3 words");
    expect(useNoteStore.getState().notes).toHaveLength(1);
  });

  it("the Save button reads Saved! for two seconds; typing back to the saved text stays unsaved without an autosave", async () => {
    await mountPad();
    await typeInto(area(), "hello");
    await click(byText("Save"));
    expect(byText("Saved!")).toBeTruthy();
    expect(statements()[0].values).toContain("1 words");
    await wait(2_000);
    expect(byText("Save")).toBeTruthy();
    await typeInto(area(), "hellox");
    await typeInto(area(), "hello");
    expect(status()).toBe("Unsaved changes");
    await wait(60_000);
    expect(statements()).toHaveLength(1);
  });

  it("Clear forgets the note: the next save inserts a second one", async () => {
    await mountPad();
    await typeInto(area(), "first");
    await click(byText("Save"));
    await click(byText("Clear"));
    expect(area().value).toBe("");
    expect(status()).toBe("Unsaved changes");
    await click(byText("Clear"));
    expect(status()).toBe("Autosaved");
    await typeInto(area(), "second");
    await wait(2_000);
    await click(byText("Save"));
    expect(statements().map((s) => String(s.query).slice(0, 6))).toEqual(["INSERT", "INSERT"]);
  });

  it("a failed first insert is not reported as saved, and the next save inserts again", async () => {
    let fail = true;
    native.on("plugin:sql|execute", () => {
      if (fail) throw "database is locked";
      return [1, 0];
    });
    await mountPad();
    await typeInto(area(), "keep me");
    await click(byText("Save"));
    expect(status()).toBe("Unsaved changes");
    expect(byText("Save")).toBeTruthy();
    fail = false;
    await click(byText("Save"));
    expect(status()).toBe("Autosaved");
    expect(statements().map((s) => String(s.query).slice(0, 6))).toEqual(["INSERT", "INSERT"]);
  });

  it("typing while a save runs leaves the status unsaved until the newer text is saved", async () => {
    let release: () => void = () => {};
    native.on("plugin:sql|execute", () => new Promise((resolve) => (release = () => resolve([1, 0]))));
    await mountPad();
    await typeInto(area(), "draft");
    await click(byText("Save"));
    expect(status()).toBe("Saving...");
    await typeInto(area(), "draft two");
    await run(() => release());
    expect(status()).toBe("Unsaved changes");
    await wait(30_000);
    await run(() => release());
    expect(status()).toBe("Autosaved");
    expect(String(statements()[1].query)).toMatch(/^UPDATE notes SET title = \$1, content = \$2/);
  });

  it("two quick saves insert one note, not two", async () => {
    let release: () => void = () => {};
    native.on("plugin:sql|execute", () => new Promise((resolve) => (release = () => resolve([1, 0]))));
    await mountPad();
    await typeInto(area(), "once");
    await click(byText("Save"));
    await click(byText("Save"));
    await run(() => release());
    await run(() => release());
    expect(statements().map((s) => String(s.query).slice(0, 6))).toEqual(["INSERT", "UPDATE"]);
  });

  it("a close request stores the unsaved text as the autosave would, then answers", async () => {
    let release: () => void = () => {};
    native.on("plugin:sql|execute", () => new Promise((resolve) => (release = () => resolve([1, 0]))));
    await mountPad();
    await typeInto(area(), "typed before the close");
    const answers = () => native.callsOf("plugin:event|emit").filter((c) => c.args.event === "window-close-answered");
    await run(() => native.emitToPage("window-close-requested"));
    expect(status()).toBe("Saving...");
    const values = statements()[0].values as unknown[];
    expect(values.slice(1, 9)).toEqual([
      `Writing - ${new Date().toLocaleDateString()}`, "typed before the close", '["writing"]', "[]", "[]", "4 words", "text", "",
    ]);
    expect(answers()).toHaveLength(0);
    await run(() => release());
    expect(answers()).toHaveLength(1);
    expect(status()).toBe("Autosaved");

    // Stored already: the next request writes nothing and answers at once.
    await run(() => native.emitToPage("window-close-requested"));
    expect(statements()).toHaveLength(1);
    expect(answers()).toHaveLength(2);
    await wait(30_000);
    expect(statements()).toHaveLength(1);
  });

  it("a close request with nothing typed writes nothing and answers", async () => {
    await mountPad();
    await run(() => native.emitToPage("window-close-requested"));
    expect(statements()).toEqual([]);
    expect(native.callsOf("plugin:event|emit").map((c) => c.args.event)).toEqual(["window-close-answered"]);
  });

  it("bold with nothing selected inserts **** with the caret between; the list marker goes to the line start", async () => {
    await mountPad();
    await click(byLabel("Bold"));
    expect(area().value).toBe("****");
    expect([area().selectionStart, area().selectionEnd]).toEqual([2, 2]);
    expect(document.activeElement).toBe(area());
    await typeInto(area(), "one\ntwo\nthree");
    area().setSelectionRange(11, 11);
    await click(byLabel("List"));
    expect(area().value).toBe("one\ntwo\n- three");
  });

  it("the preview draws lines as plain text and hides the text area", async () => {
    await mountPad();
    await typeInto(area(), "# Big\n**\n#tag\n<b>x</b>\n- item");
    await click(byText("Preview"));
    const preview = document.querySelector('[data-testid="writing-preview"]')!;
    expect([...preview.children].map((c) => [c.tagName, c.textContent])).toEqual([
      ["H1", "Untitled"], ["H1", "Big"], ["P", ""], ["P", "#tag"], ["P", "<b>x</b>"], ["LI", "item"],
    ]);
    expect(document.querySelector('[aria-label="Writing"]')).toBeNull();
    await click(byLabel("Bold"));
    await click(byText("Edit"));
    expect(area().value).toBe("# Big\n**\n#tag\n<b>x</b>\n- item");
  });
});
