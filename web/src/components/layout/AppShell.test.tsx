import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { byLabel, byText, click, mount, settle, typeInto, unmount, waitUntil } from "@/test/testKit";
import type { Note } from "@/lib/note";

let native: NativeStandIn;

const stored: Note = {
  id: "n1", title: "Stored", content: "stored body", tags: ["work"], entities: ["E"], connections: [],
  summary: "", source: "text", image: "/p/cat.png", created_at: "2026-01-01T00:00:00.000Z", updated_at: "2026-01-01T00:00:00.000Z",
};

async function mountShell() {
  vi.resetModules();
  const { AppShell } = await import("./AppShell");
  const { useAppStore } = await import("@/stores/useAppStore");
  await mount(<AppShell />);
  return { useAppStore };
}

const type = (label: string, value: string) => typeInto(byLabel(label), value);

function inserts() {
  return native.callsOf("plugin:sql|execute").filter((c) => String(c.args.query).startsWith("INSERT"));
}

function toast() {
  return document.querySelector<HTMLElement>('[data-testid="toast"]');
}

beforeEach(() => {
  native = installNativeStandIn();
  native.on("plugin:store|load", () => {
    throw "no store";
  });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  unmount();
  vi.restoreAllMocks();
});

describe("capture save", () => {
  it("stores the note, closes the dialog and shows Note captured!", async () => {
    native.on("plugin:sql|select", () => [{ ...stored, tags: "[]", entities: "[]", connections: "[]" }]);
    const { useAppStore } = await mountShell();
    await click(byLabel("Capture"));
    await type("Capture text", "a".repeat(61));
    await click(byText("Save"));
    const values = inserts()[0].args.values as string[];
    expect(values.slice(1, 3)).toEqual(["a".repeat(60) + "...", "a".repeat(61)]);
    expect(useAppStore.getState().captureOpen).toBe(false);
    expect(toast()?.textContent).toBe("Note captured!");
  });

  it("a failed write keeps the dialog open with its content and shows an error instead", async () => {
    native.on("plugin:sql|select", () => [{ ...stored, tags: "[]", entities: "[]", connections: "[]" }]);
    native.on("plugin:sql|execute", () => {
      throw "database is locked";
    });
    const { useAppStore } = await mountShell();
    await click(byLabel("Capture"));
    await type("Title", "Mine");
    await type("Capture text", "keep me");
    await click(byText("Save"));
    expect(useAppStore.getState().captureOpen).toBe(true);
    expect((byLabel("Capture text") as HTMLTextAreaElement).value).toBe("keep me");
    expect((byLabel("Title") as HTMLInputElement).value).toBe("Mine");
    expect(toast()?.dataset.kind).toBe("error");
    expect(toast()?.textContent).not.toBe("Note captured!");
  });

  it("an analysis answer that arrives after the dialog was cancelled is dropped", async () => {
    let answer: (v: unknown) => void = () => {};
    native.on("process_with_ai", () => new Promise((r) => (answer = r)));
    native.on("plugin:sql|select", () => [{ ...stored, tags: "[]", entities: "[]", connections: "[]" }]);
    const { useAppStore } = await mountShell();
    await click(byLabel("Capture"));
    await type("Capture text", "think");
    await click(byText("AI Analyze"));
    expect(native.callsOf("process_with_ai")[0].args).toEqual({ text: "think", endpoint: "http://127.0.0.1:11434", model: "llama3.2" });
    await click(byText("Cancel"));
    await act(async () => useAppStore.getState().setCaptureOpen(true));
    await act(async () => answer({ summary: "late", tags: ["late"], entities: [], connections: [] }));
    await settle();
    expect(document.body.textContent).not.toContain("late");
    expect(byText("AI Analyze")).toBeTruthy();
  });
});

describe("editor save", () => {
  it.each([
    ["a new note", () => byText("New Note"), "INSERT", "Note created!"],
    ["a stored note", () => byText("Stored"), "UPDATE", "Note updated!"],
  ])("of %s sends its statement and closes with its message", async (_name, opener, verb, text) => {
    native.on("plugin:sql|select", () => [{ ...stored, tags: '["work"]', entities: '["E"]', connections: "[]" }]);
    await mountShell();
    await click(opener());
    await type("Note content", "edited body");
    await click(byText("Save"));
    const statements = native.callsOf("plugin:sql|execute").map((c) => String(c.args.query));
    expect(statements.some((q) => q.startsWith(verb))).toBe(true);
    expect(toast()?.textContent).toBe(text);
    await waitUntil(() => !document.querySelector('[role="dialog"]'), "the editor's exit animation to end");
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it("a failed update keeps the editor open with its content and shows an error instead", async () => {
    native.on("plugin:sql|select", () => [{ ...stored, tags: '["work"]', entities: '["E"]', connections: "[]" }]);
    await mountShell();
    native.on("plugin:sql|execute", () => {
      throw "disk I/O error";
    });
    await click(byText("Stored"));
    await type("Note content", "do not lose me");
    await click(byText("Save"));
    expect(document.querySelector('[aria-label="Edit Note"]')).not.toBeNull();
    expect((byLabel("Note content") as HTMLTextAreaElement).value).toBe("do not lose me");
    expect(toast()?.dataset.kind).toBe("error");
  });
});

describe("voice capture", () => {
  function stubMicrophone(grant: boolean) {
    const track = { stop: vi.fn() };
    const stream = { getTracks: () => [track] };
    Object.defineProperty(navigator, "mediaDevices", {
      configurable: true,
      value: { getUserMedia: vi.fn(async () => (grant ? stream : Promise.reject(new Error("NotAllowedError")))) },
    });
    class StandInRecorder {
      state = "inactive";
      ondataavailable: ((e: { data: Blob }) => void) | null = null;
      onstop: (() => void) | null = null;
      start() {
        this.state = "recording";
      }
      stop() {
        this.state = "inactive";
        this.ondataavailable?.({ data: new Blob([new Uint8Array(1536)]) });
        this.onstop?.();
      }
    }
    vi.stubGlobal("MediaRecorder", StandInRecorder);
    return track;
  }

  afterEach(() => vi.unstubAllGlobals());

  it("a stopped recording fills the text with its size and releases the microphone", async () => {
    const track = stubMicrophone(true);
    await mountShell();
    await click(byLabel("Capture"));
    await click(byText("Voice"));
    await click(byLabel("Start recording"));
    expect(document.body.textContent).toContain("Recording... click ■ to stop");
    await click(byLabel("Stop recording"));
    expect((byLabel("Capture text") as HTMLTextAreaElement).value).toBe("[Voice recording - 2 KB]");
    expect((byLabel("Title") as HTMLInputElement).value).toMatch(/^Voice Note /);
    expect(track.stop).toHaveBeenCalled();
  });

  it("cancelling a running recording releases the microphone and leaves the dialog empty", async () => {
    const track = stubMicrophone(true);
    const { useAppStore } = await mountShell();
    await click(byLabel("Capture"));
    await click(byText("Voice"));
    await click(byLabel("Start recording"));
    await click(byText("Cancel"));
    expect(track.stop).toHaveBeenCalled();
    await act(async () => useAppStore.getState().setCaptureOpen(true));
    expect((byLabel("Capture text") as HTMLTextAreaElement).value).toBe("");
  });

  it("a refused microphone shows its message", async () => {
    stubMicrophone(false);
    await mountShell();
    await click(byLabel("Capture"));
    await click(byText("Voice"));
    await click(byLabel("Start recording"));
    expect(byLabel("Start recording")).toBeTruthy();
    expect(document.querySelector('[role="alert"]')?.textContent).toBe("Microphone access denied. Check permissions.");
  });
});

describe("picture capture", () => {
  it("a picked picture fills the text and saves a screenshot note with its path", async () => {
    native.on("plugin:dialog|open", () => "/home/u/Pictures/cat.png");
    await mountShell();
    await click(byLabel("Capture"));
    await click(byText("Screenshot"));
    await waitUntil(() => document.body.textContent?.includes("✓ Image selected") ?? false, "the picked picture");
    expect(native.callsOf("plugin:dialog|open")[0].args).toEqual({
      options: { multiple: false, filters: [{ name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "bmp"] }] },
    });
    expect(document.body.textContent).toContain("✓ Image selected");
    await click(byText("Save"));
    const values = inserts().at(-1)!.args.values as string[];
    expect(values[2]).toBe("[Screenshot: cat.png]");
    expect(values[1]).toMatch(/^Screenshot - /);
    expect(values.slice(7, 9)).toEqual(["screenshot", "/home/u/Pictures/cat.png"]);
  });

  it.each([
    ["cancelled", () => null, "Click to select an image", null],
    ["refused", () => { throw "Command plugin:dialog|open not allowed by ACL"; }, "Click to select an image", "File dialog not available in this context"],
  ])("a %s file dialog leaves the empty picture panel", async (_name, answer, panel, alert) => {
    native.on("plugin:dialog|open", answer);
    await mountShell();
    await click(byLabel("Capture"));
    await click(byText("Screenshot"));
    await waitUntil(() => native.callsOf("plugin:dialog|open").length > 0, "the file dialog call");
    await settle();
    expect(document.querySelector('[data-testid="picture-panel"]')?.textContent).toContain(panel);
    expect(document.querySelector('[role="alert"]')?.textContent ?? null).toBe(alert);
  });
});

describe("downloads", () => {
  it.each([
    ["download-finished", { path: "/home/u/Downloads/writing (1).md" }, "success", "Saved to /home/u/Downloads/writing (1).md"],
    ["download-failed", { name: "writing.md", error: "Permission denied (os error 13)" }, "error", "Download failed: Permission denied (os error 13)"],
  ])("%s shows where the download went, or why it did not", async (event, payload, kind, text) => {
    await mountShell();
    await waitUntil(() => native.callsOf("plugin:event|listen").some((c) => c.args.event === event), "the listener");
    // Recorded as it appears: on a busy machine the toast may be gone again before a look.
    const shown: [string | undefined, string | null][] = [];
    const recorder = new MutationObserver(() => {
      const t = toast();
      if (t) shown.push([t.dataset.kind, t.textContent]);
    });
    recorder.observe(document.body, { childList: true, subtree: true, characterData: true });
    await act(async () => native.emitToPage(event, payload));
    await waitUntil(() => shown.length > 0, "the toast");
    recorder.disconnect();
    expect(shown[0]).toEqual([kind, text]);
  });
});
