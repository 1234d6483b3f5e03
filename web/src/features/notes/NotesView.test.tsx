import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "@/lib/note";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { note } from "@/test/noteFixture";
import { all, byLabel, byText, click, mount, pageText, run, typeInto, unmount } from "@/test/testKit";

let native: NativeStandIn;


async function mountView(notes: Note[], withSearchBox = false) {
  vi.resetModules();
  const { NotesView } = await import("./NotesView");
  const { SearchPage } = await import("@/features/search/SearchPage");
  const { useNoteStore } = await import("@/stores/useNoteStore");
  useNoteStore.setState({ notes });
  const opened: Note[] = [];
  let created = 0;
  const props = { onSelectNote: (n: Note) => opened.push(n), onCreateNote: () => created++ };
  await mount(withSearchBox ? <SearchPage {...props} /> : <NotesView {...props} />);
  return { opened, created: () => created, useNoteStore };
}

const cardTitles = () => all('[data-testid="note-card"] h3').map((h) => h.textContent);

beforeEach(() => {
  native = installNativeStandIn();
});
afterEach(() => {
  unmount();
  vi.restoreAllMocks();
});

describe("NotesView", () => {
  it("filters by the shared query while the count line keeps the number of all notes", async () => {
    const { useNoteStore } = await mountView([note("a", { title: "AI ideas" }), note("b", { entities: ["Berlin"] }), note("c")]);
    expect(pageText()).toContain("3 total thoughts");
    await typeInto(byLabel("Search notes"), "berlin");
    expect(cardTitles()).toEqual(["Title b"]);
    expect(useNoteStore.getState().searchQuery).toBe("berlin");
    await typeInto(byLabel("Search notes"), "nothing matches");
    expect(pageText()).toContain("No notes yet. Start capturing your thoughts!");
    expect(pageText()).toContain("3 total thoughts");
  });

  it("draws title or Untitled, content cut at 120, three tags and the summary", async () => {
    await mountView([
      note("a", { title: "", content: "x".repeat(121), tags: ["1", "2", "3", "4"], summary: "in short" }),
      note("b", { content: "y".repeat(120) }),
    ]);
    const cards = all('[data-testid="note-card"]');
    expect(cards[0].querySelector("h3")!.textContent).toBe("Untitled");
    expect(cards[0].querySelector("p")!.textContent).toBe("x".repeat(120) + "...");
    expect(cards[1].querySelector("p")!.textContent).toBe("y".repeat(120));
    expect([...cards[0].querySelectorAll(".rounded-full")].map((b) => b.textContent)).toEqual(["1", "2", "3"]);
    expect(cards[0].textContent).toContain("in short");
  });

  it("a card opens its note; its delete button deletes without opening and without asking", async () => {
    const confirm = vi.spyOn(window, "confirm");
    const { opened } = await mountView([note("a"), note("b")]);
    await click(all('[data-testid="note-card"]')[1]);
    expect(opened.map((n) => n.id)).toEqual(["b"]);
    await click(all('[aria-label="Delete note"]')[0]);
    expect(native.callsOf("plugin:sql|execute")[0].args).toMatchObject({ query: "DELETE FROM notes WHERE id = $1", values: ["a"] });
    expect(opened).toHaveLength(1);
    expect(confirm).not.toHaveBeenCalled();
    expect(cardTitles()).toEqual(["Title b"]);
  });

  it("the layout buttons switch between grid and list", async () => {
    await mountView([note("a")]);
    const grid = () => document.querySelector("[data-layout]")!.getAttribute("data-layout");
    expect(grid()).toBe("grid");
    await click(byLabel("List layout"));
    expect(grid()).toBe("list");
    expect(byLabel("List layout").getAttribute("aria-pressed")).toBe("true");
  });

  it("a database that cannot be read shows the failure with its text, not the empty collection", async () => {
    native.on("plugin:sql|load", () => {
      throw "file is not a database";
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { useNoteStore } = await mountView([]);
    await run(() => useNoteStore.getState().loadNotes());
    expect(pageText()).toContain("Could not load notes");
    expect(pageText()).toContain("file is not a database");
    expect(pageText()).not.toContain("No notes yet");
  });

  it("an empty store offers Create Note", async () => {
    const { created } = await mountView([]);
    await click(byText("Create Note"));
    await click(byText("New Note"));
    expect(created()).toBe(2);
  });
});

describe("SearchBox on the search page", () => {
  it("opens on focus with a query, offers eight of twelve while the view lists all, and closes after the blur", async () => {
    vi.useFakeTimers();
    try {
      const many = [...Array(12)].map((_, i) => note(`n${i}`, { title: `match ${i}` }));
      const { useNoteStore } = await mountView(many.concat([note("e", { entities: ["match"] })]), true);
      const box = byLabel("Search your second brain");
      await run(() => box.focus());
      expect(document.querySelector('[data-testid="search-results"]')).toBeNull();
      await typeInto(box, "MATCH");
      expect(all('[data-testid="search-result"]')).toHaveLength(8);
      expect(cardTitles()).toHaveLength(13);
      expect((byLabel("Search notes") as HTMLInputElement).value).toBe("MATCH");
      await run(() => box.blur());
      expect(document.querySelector('[data-testid="search-results"]')).not.toBeNull();
      await run(() => vi.advanceTimersByTime(200));
      await run(() => vi.advanceTimersByTime(500));
      expect(document.querySelector('[data-testid="search-results"]')).toBeNull();
      await run(() => box.focus());
      await run(() => useNoteStore.getState().setSearchQuery("zzz"));
      expect(pageText()).toContain("No results found");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("NotesView with a large collection", () => {
  // Stands in for the web view's intersection watcher: the test says when the end is in view.
  let reveal: (() => void) | null = null;
  beforeEach(() => {
    reveal = null;
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(private cb: IntersectionObserverCallback) {}
        observe() {
          reveal = () => this.cb([{ isIntersecting: true } as IntersectionObserverEntry], this as never);
        }
        disconnect() {}
      },
    );
  });
  afterEach(() => vi.unstubAllGlobals());

  it("draws the cards in steps as the end comes into view, and starts again for a new query", async () => {
    const many = Array.from({ length: 130 }, (_, i) => note(String(i).padStart(3, "0")));
    const { useNoteStore } = await mountView(many);
    expect(cardTitles()).toHaveLength(60);
    expect(pageText()).toContain("130 total thoughts");
    await run(() => reveal!());
    expect(cardTitles()).toHaveLength(120);
    await run(() => reveal!());
    expect(cardTitles()).toHaveLength(130);
    expect(all('[data-testid="notes-more"]')).toHaveLength(0);
    await run(() => useNoteStore.getState().setSearchQuery("title"));
    expect(cardTitles()).toHaveLength(60);
  });
});
