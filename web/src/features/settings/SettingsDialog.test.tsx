import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { all, byLabel, byText, click, mount, pageText, run, typeInto, unmount } from "@/test/testKit";

let native: NativeStandIn;

async function openDialog() {
  vi.resetModules();
  const { SettingsDialog } = await import("./SettingsDialog");
  const { useAppStore } = await import("@/stores/useAppStore");
  const { useNoteStore } = await import("@/stores/useNoteStore");
  useAppStore.setState({ settingsOpen: true });
  await mount(<SettingsDialog />);
  return { useAppStore, useNoteStore };
}

beforeEach(() => {
  native = installNativeStandIn();
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => {
  unmount();
  vi.restoreAllMocks();
});

describe("SettingsDialog", () => {
  it("shows the sections and the hotkey, and draws nothing while closed", async () => {
    const { useAppStore } = await openDialog();
    for (const heading of ["Hotkeys", "Theme", "AI (Ollama)", "Focus Mode", "Storage", "Privacy"]) {
      expect(byText(heading, "h3")).toBeTruthy();
    }
    expect(pageText()).toContain("Ctrl+Shift+C");
    const link = byText("Download Ollama →", "a") as HTMLAnchorElement;
    expect([link.target, link.href.startsWith("https://")]).toEqual(["_blank", true]);
    await click(byLabel("Close settings"));
    expect(useAppStore.getState().settingsOpen).toBe(false);
  });

  it("a theme tile applies at once and the stored theme's tile is the selected one", async () => {
    const { useAppStore } = await openDialog();
    await click(byText("Light"));
    expect(useAppStore.getState().settings.theme).toBe("light");
    expect(byText("Light").getAttribute("aria-pressed")).toBe("true");
    expect(byText("Dark").getAttribute("aria-pressed")).toBe("false");
  });

  it.each([
    ["7", 7, "7"],
    ["", 25, "25"],
    ["0", 25, "25"],
    ["-3", -3, "-3"],
    ["12.5", 12, "12"],
  ])("Focus Duration %j stores %d and shows %s", async (typed, stored, shown) => {
    const { useAppStore } = await openDialog();
    const field = byLabel("Focus Duration") as HTMLInputElement;
    await typeInto(field, typed);
    expect(useAppStore.getState().settings.focusDuration).toBe(stored);
    expect(field.value).toBe(shown);
  });

  it("text fields store every keystroke untrimmed, an empty one empty", async () => {
    const { useAppStore } = await openDialog();
    await typeInto(byLabel("Model"), " mistral ");
    await typeInto(byLabel("Endpoint"), "");
    expect(useAppStore.getState().settings.ollamaModel).toBe(" mistral ");
    expect(useAppStore.getState().settings.ollamaEndpoint).toBe("");
  });

  it("the connection test sends the stored address as is; the result outlives closing", async () => {
    const answers: unknown[] = [];
    native.on("check_ollama", (args) => {
      answers.push(args);
      if (args.endpoint === "") return false;
      if (args.endpoint === "http://bad") throw "request failed";
      return true;
    });
    const { useAppStore } = await openDialog();
    await click(byText("Test Connection"));
    expect(pageText()).toContain("Connected");
    await typeInto(byLabel("Endpoint"), "");
    expect(pageText()).toContain("Connected");
    await click(byText("Test Connection"));
    expect(pageText()).toContain("Not found");
    await typeInto(byLabel("Endpoint"), "http://bad");
    await click(byText("Test Connection"));
    expect(answers).toEqual([{ endpoint: "http://127.0.0.1:11434" }, { endpoint: "" }, { endpoint: "http://bad" }]);
    await click(byLabel("Close settings"));
    await run(() => useAppStore.getState().setSettingsOpen(true));
    expect(pageText()).toContain("Not found");
  });

  it("an export sends the notes in memory, disables both buttons meanwhile and reports the file", async () => {
    let finish: (v: unknown) => void = () => {};
    native.on("export_notes", () => new Promise((resolve) => (finish = resolve)));
    const { useAppStore, useNoteStore } = await openDialog();
    const note = {
      id: "n1", title: "T", content: "C", tags: ["a"], entities: [], connections: [], summary: "", source: "text",
      created_at: "2026-01-01T00:00:00.000Z", updated_at: "2026-01-01T00:00:00.000Z",
    };
    await run(() => useNoteStore.setState({ notes: [note] }));
    await click(byText("Export Markdown"));
    const busy = all("button").filter((b) => b.textContent === "Exporting...");
    expect(busy.map((b) => (b as HTMLButtonElement).disabled)).toEqual([true, true]);
    expect(native.callsOf("export_notes")[0].args).toEqual({ format: "markdown", notesJson: JSON.stringify([note]) });
    await run(() => finish({ path: "/home/u/QuorvaneExports/notes.md", size: 2560 }));
    expect(pageText()).toContain("Exported to /home/u/QuorvaneExports/notes.md (2.5 KB)");
    await click(byLabel("Close settings"));
    await run(() => useAppStore.getState().setSettingsOpen(true));
    expect(pageText()).toContain("(2.5 KB)");
  });

  it("a failed export shows the host's text", async () => {
    native.on("export_notes", () => {
      throw "Failed to create export directory: Permission denied (os error 13)";
    });
    await openDialog();
    await click(byText("Export JSON"));
    expect(pageText()).toContain("Export failed: Failed to create export directory: Permission denied (os error 13)");
    expect((byText("Export JSON") as HTMLButtonElement).disabled).toBe(false);
  });
});
