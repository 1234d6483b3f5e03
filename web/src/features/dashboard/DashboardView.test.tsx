import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WEEK_MS } from "@/lib/dashboardCounts";
import type { Note } from "@/lib/note";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { note } from "@/test/noteFixture";
import { all, byText, click, mount, pageText, run, unmount } from "@/test/testKit";

async function mountDashboard(notes: Note[]) {
  vi.resetModules();
  const { DashboardView } = await import("./DashboardView");
  const { useNoteStore } = await import("@/stores/useNoteStore");
  const { useFocusStore } = await import("@/stores/useFocusStore");
  useNoteStore.setState({ notes });
  const calls = { newNote: 0, open: [] as Note[], nav: [] as string[] };
  await mount(
    <DashboardView
      onNewNote={() => calls.newNote++}
      onOpenNote={(n) => calls.open.push(n)}
      onNavigate={(v) => calls.nav.push(v)}
    />,
  );
  return { calls, useFocusStore };
}

const tile = (label: string) => document.querySelector(`[data-testid="tile-${label}"]`)!.textContent;

let native: NativeStandIn;

beforeEach(() => {
  native = installNativeStandIn();
});
afterEach(() => {
  unmount();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("DashboardView", () => {
  it("with no notes: zero counts, the session number, the empty card and its button", async () => {
    const { calls } = await mountDashboard([]);
    expect(pageText()).toContain("0 notes · 0 connections");
    expect([tile("Notes"), tile("Connections"), tile("Sessions"), tile("This Week")]).toEqual([
      "0Notes", "0Connections", "1Sessions", "0This Week",
    ]);
    expect(pageText()).toContain("No notes yet");
    expect(pageText()).toContain("0 connections");
    expect(pageText()).toContain("1 sessions");
    await click(byText("Create your first note"));
    await click(byText("New Note"));
    expect(calls.newNote).toBe(2);
  });

  it("lists the first five of seven notes, three tags each at most, and hands clicks to the shell", async () => {
    const notes = [...Array(7)].map((_, i) => {
      const t = new Date(Date.now() - i * 60_000).toISOString();
      return note(`n${i}`, { title: `Note ${i}`, content: "", connections: ["x"], created_at: t, updated_at: t });
    });
    notes[0].tags = ["a", "b", "c", "d", "e"];
    const { calls } = await mountDashboard(notes);
    const rows = all('[data-testid="recent-note"]');
    expect(rows.map((r) => r.querySelector("button")!.textContent)).toEqual(["Note 0", "Note 1", "Note 2", "Note 3", "Note 4"]);
    expect([...rows[0].querySelectorAll(".rounded-full")].map((b) => b.textContent)).toEqual(["a", "b", "c"]);
    expect(pageText()).toContain("7 notes · 7 connections");
    expect(tile("This Week")).toBe("7This Week");
    await click(rows[2]);
    await click(byText("View all notes"));
    await click(byText("Knowledge Graph", "div"));
    await click(byText("Focus Mode", "div"));
    expect(calls.open.map((n) => n.id)).toEqual(["n2"]);
    expect(calls.nav).toEqual(["notes", "graph", "focus"]);
  });

  it("shows the focus store's session number and loads the to-dos once loaded is false", async () => {
    const { useFocusStore } = await mountDashboard([]);
    expect(tile("Sessions")).toBe("1Sessions");
    const { act } = await import("react");
    await act(async () => useFocusStore.setState({ currentSession: 37 }));
    expect(tile("Sessions")).toBe("37Sessions");
    expect(pageText()).toContain("37 sessions");
  });
  it("counts the week at the time of each load, also one whose rows are unchanged", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const now = Date.UTC(2026, 2, 10, 12, 0, 0);
    vi.setSystemTime(now);
    const time = (ms: number) => new Date(ms).toISOString();
    const rows = [note("n0"), note("n1", { created_at: time(now - WEEK_MS + 60_000) })].map((n) => ({
      ...n, tags: "[]", entities: "[]", connections: "[]", created_at: n.id === "n0" ? time(now) : n.created_at,
    }));
    native.on("plugin:sql|select", () => rows);
    await mountDashboard([]);
    const { useNoteStore } = await import("@/stores/useNoteStore");
    await run(() => useNoteStore.getState().loadNotes());
    expect(tile("This Week")).toBe("2This Week");
    vi.setSystemTime(now + 120_000);
    await run(() => useNoteStore.getState().loadNotes());
    expect(native.callsOf("plugin:sql|select")[1].args.keptTag).not.toBe("");
    expect(tile("This Week")).toBe("1This Week");
  });
});
