import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import type { Note } from "@/lib/note";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { note } from "@/test/noteFixture";
import { settle, waitUntil } from "@/test/testKit";
import { useNoteStore } from "@/stores/useNoteStore";
import { useAppStore } from "@/stores/useAppStore";
import { KnowledgeGraph } from "./KnowledgeGraph";
import { buildCompactGraph, edgeIndexOf, nodeIndexOf } from "./compactGraph";
import { edgeAt, edgeEnds, layoutGraph, nodeAt, pageMeasure } from "./largeGraphLayout";


beforeAll(() => {
  // jsdom lays nothing out: every element reports a fixed size and observers report at once,
  // so the graph component measures its nodes and draws the edges between them.
  for (const [prop, value] of [["offsetWidth", 120], ["offsetHeight", 40]] as const) {
    Object.defineProperty(HTMLElement.prototype, prop, { configurable: true, get: () => value });
  }
  globalThis.ResizeObserver = class {
    constructor(private readonly cb: ResizeObserverCallback) {}
    observe(target: Element) {
      queueMicrotask(() => this.cb([{ target } as ResizeObserverEntry], this as unknown as ResizeObserver));
    }
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  // jsdom draws nothing: the large graph's layer then only lays out (and estimates text widths).
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;
  // The component reads the zoom from the viewport's transform; the test graph is never zoomed.
  (globalThis as { DOMMatrixReadOnly?: unknown }).DOMMatrixReadOnly ??= class {
    m22 = 1;
  };
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

let native: NativeStandIn;
let container: HTMLDivElement;
let root: Root;
let opened: Note[];

async function mount() {
  opened = [];
  container = document.createElement("div");
  container.style.width = "1000px";
  container.style.height = "700px";
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<KnowledgeGraph onOpenNote={(n) => opened.push(n)} />));
  // The key-value binding is fetched on first use; wait until the saved positions were read.
  await act(() => vi.waitFor(() => expect(native.callsOf("plugin:store|get")).toHaveLength(1)));
  await settle();
}

const $ = (selector: string) => container.querySelector<HTMLElement>(selector);
const node = (id: string) => $(`.react-flow__node[data-id="${id}"]`);
const buttonByText = (text: string) =>
  [...container.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);

async function click(el: Element | null | undefined, detail = 1) {
  expect(el).toBeTruthy();
  await act(async () => {
    el!.dispatchEvent(new MouseEvent("click", { bubbles: true, detail }));
  });
  await settle();
}

beforeEach(() => {
  native = installNativeStandIn();
  window.localStorage.clear();
  native.on("plugin:store|load", () => 1);
  native.on("plugin:store|get", () => [{ "note-b": { x: 400, y: 40 } }, true]);
  native.on("plugin:store|set", () => null);
  native.on("plugin:store|save", () => null);
  useNoteStore.setState({
    notes: [
      note("a", { title: "Alpha", tags: ["ai", "ml"], entities: ["Paris"], connections: ["Beta", "Idea"], image: "/pics/a.png" }),
      note("b", { title: "Beta", tags: ["ai"], summary: "Short summary", created_at: "2026-02-03T10:00:00.000Z" }),
    ],
  });
  useAppStore.setState({ captureOpen: false });
  document.documentElement.classList.remove("light");
});

afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe("KnowledgeGraph", () => {
  it("shows notes, tags, entities and connections with the header counters and its theme styles", async () => {
    native.on("read_image_base64", () => "data:image/png;base64,AAAA");
    await mount();
    expect(container.textContent).toContain("Knowledge Graph");
    expect(container.textContent).toContain("Drag nodes · hover handles to connect · click to view · double-click to edit");
    const ids = [...container.querySelectorAll(".react-flow__node")].map((n) => n.getAttribute("data-id"));
    expect(ids.sort()).toEqual(["conn-Beta", "conn-Idea", "entity-Paris", "note-a", "note-b", "tag-ai", "tag-ml"]);
    expect([...container.querySelectorAll("[data-counter]")].map((b) => b.textContent?.trim())).toEqual(["2", "2", "1"]);
    expect(document.getElementById("graph-theme-styles")?.textContent).toContain("--graph-edge-tag: rgba(255,255,255,0.2)");
    // The saved position of note b came from graph.json.
    expect(node("note-b")!.style.transform).toContain("translate(400px,40px)");
    // The picture of note a, read through the host.
    expect(native.callsOf("read_image_base64")[0].args).toEqual({ path: "/pics/a.png" });
    expect(node("note-a")!.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(node("note-b")!.textContent).toBe("■Beta");
    expect(node("tag-ai")!.textContent).toBe("○ai");

    await act(async () => root.unmount());
    expect(document.getElementById("graph-theme-styles")).toBeNull();
    root = createRoot(container);
  });

  it("shows the glyph variant when the picture cannot be read", async () => {
    native.on("read_image_base64", () => {
      throw "Failed to read image: No such file or directory";
    });
    await mount();
    expect(node("note-a")!.querySelector("img")).toBeNull();
    expect(node("note-a")!.textContent).toBe("■Alpha");
  });

  it("reads a clicked note in the panel, keeps it for a tag click and closes it on the pane", async () => {
    await mount();
    await click(node("note-b"));
    const panel = () => $(".graph-side-panel");
    expect(panel()?.textContent).toContain("Beta");
    expect(panel()?.textContent).toContain("Short summary");
    expect(panel()?.textContent).toContain(new Date("2026-02-03T10:00:00.000Z").toLocaleDateString());
    await click(node("tag-ai"));
    expect(panel()?.textContent).toContain("Beta");
    await click($(".react-flow__pane"));
    expect(panel()).toBeNull();
  });

  it("is not disturbed by a change to fields of the notes it does not read", async () => {
    await mount();
    await click(node("note-a"));
    expect(node("note-a")!.classList.contains("selected")).toBe(true);
    // A write through the store hands a new list; only fields the graph does not read differ.
    await act(async () => {
      useNoteStore.setState({ notes: useNoteStore.getState().notes.map((n) => ({ ...n, updated_at: "later" })) });
    });
    await settle();
    expect(node("note-a")!.classList.contains("selected")).toBe(true);
    expect($(".graph-side-panel")).not.toBeNull();

    // A real change is handed over.
    await act(async () => {
      useNoteStore.setState({ notes: [...useNoteStore.getState().notes, note("c", { title: "Gamma" })] });
    });
    await settle();
    expect(node("note-c")).not.toBeNull();
  });

  it("starts afresh on every load, also one whose rows are unchanged: items hidden with Delete return, the selection stays", async () => {
    await mount();
    await click(node("tag-ml"));
    for (const type of ["keydown", "keyup"]) {
      await act(async () => {
        document.dispatchEvent(new KeyboardEvent(type, { key: "Delete", code: "Delete", bubbles: true }));
      });
      await settle();
    }
    expect(node("tag-ml")).toBeNull();
    expect(native.callsOf("plugin:sql|execute")).toEqual([]);
    await click(node("note-b"));
    // What a load with unchanged rows hands over: a new list of the same records.
    await act(async () => {
      useNoteStore.setState((s) => ({ notes: [...s.notes], loads: s.loads + 1 }));
    });
    await settle();
    expect(node("tag-ml")).not.toBeNull();
    expect(node("note-b")!.classList.contains("selected")).toBe(true);
    expect($(".graph-side-panel")?.textContent).toContain("Beta");
  });

  it("deletes a selected note with the delete button, and only a note", async () => {
    await mount();
    await click(node("tag-ml"));
    await click(container.querySelector('[data-action="delete-node"]'));
    expect(native.callsOf("plugin:sql|execute")).toEqual([]);
    await click(node("note-b"));
    await click(container.querySelector('[data-action="delete-node"]'));
    expect(native.callsOf("plugin:sql|execute").map((c) => c.args.values)).toEqual([["b"]]);
    expect(useNoteStore.getState().notes.map((n) => n.id)).toEqual(["a"]);
    expect($(".graph-side-panel")).toBeNull();
    expect(container.querySelector('[data-action="delete-node"]')).toBeNull();
  });

  it("removes a connection through its edge and leaves other edges alone", async () => {
    await mount();
    await click($('.react-flow__edge[data-id="e-note-a-tag-ai"]'));
    await click(buttonByText("Remove"));
    expect(native.callsOf("plugin:sql|execute")).toEqual([]);
    expect(buttonByText("Remove")).toBeUndefined();

    await click($('.react-flow__edge[data-id="e-note-a-conn-Idea"]'));
    await click(buttonByText("Remove"));
    const [write] = native.callsOf("plugin:sql|execute");
    expect(write.args.values).toContain(JSON.stringify(["Beta"]));
    expect(useNoteStore.getState().notes[0].connections).toEqual(["Beta"]);
    expect(node("conn-Idea")).toBeNull();
  });

  it("draws a large graph in one layer whose nodes lift onto the component and whose edges select and remove", async () => {
    const tags = ["t0", "t1", "t2", "t3", "t4"];
    const notes = Array.from({ length: 300 }, (_, i) =>
      // Shared connection texts keep the node count small; every note still draws its own seven edges.
      note(`n${i}`, { title: `Note ${i}`, tags, connections: [`Idea ${i % 20}a`, `Idea ${i % 20}b`] }),
    );
    useNoteStore.setState({ notes });
    await mount();
    // Laid out on the next frames.
    await waitUntil(() => !!$(".graph-large-layer"), "the large graph's layer");
    const layer = () => $(".graph-large-layer")!;
    expect(container.querySelectorAll(".react-flow__edge")).toHaveLength(0);
    expect(container.querySelectorAll(".react-flow__node")).toHaveLength(0);
    expect(layer().dataset.edges).toBe(String(300 * 7));

    // Where the layer draws things: the same model and layout the view uses, seen through the viewport.
    const graph = buildCompactGraph(notes, { "note-b": { x: 400, y: 40 } });
    const layout = layoutGraph(graph, pageMeasure("sans-serif"));
    const viewport = () =>
      $(".react-flow__viewport")!.style.transform.match(/translate\(([-\d.]+)px, ?([-\d.]+)px\) scale\(([-\d.]+)\)/)!.slice(1).map(Number);
    const onPane = async (type: string, x: number, y: number) => {
      const [tx, ty, zoom] = viewport();
      await act(async () => {
        $(".react-flow__pane")!.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: x * zoom + tx, clientY: y * zoom + ty }));
      });
      await settle();
    };

    // The pointer on a drawn note lifts it: it clicks into the panel and opens on a double-click.
    // (Nodes overlap on the ring; take a note that is on top at its own centre.)
    const centre = (i: number) => [graph.x[i] + layout.width[i] / 2, graph.y[i] + layout.height[i] / 2] as const;
    const k = notes.findIndex((n) => nodeAt(graph, layout, ...centre(nodeIndexOf(graph, `note-${n.id}`))) === nodeIndexOf(graph, `note-${n.id}`));
    expect(k).toBeGreaterThanOrEqual(0);
    await onPane("pointermove", ...centre(nodeIndexOf(graph, `note-n${k}`)));
    expect(node(`note-n${k}`)).not.toBeNull();
    await click(node(`note-n${k}`));
    expect($(".graph-side-panel")?.textContent).toContain(`Note ${k}`);
    await act(async () => {
      node(`note-n${k}`)!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    });
    expect(opened.map((n) => n.id)).toEqual([`n${k}`]);

    // A click on a drawn edge, away from every node, selects it; Remove writes and it goes.
    const id = `e-note-n${k}-conn-Idea_${k % 20}a`;
    const e = edgeIndexOf(graph, id);
    const [x1, y1, x2, y2] = edgeEnds(graph, layout, e);
    const along = [0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8]
      .map((t) => [x1 + t * (x2 - x1), y1 + t * (y2 - y1)] as const)
      .find(([x, y]) => nodeAt(graph, layout, x, y) < 0 && edgeAt(graph, layout, x, y, 5 / viewport()[2]) === e)!;
    await onPane("click", ...along);
    const edge = () => $(`.graph-plain-edges path[data-edge-id="${id}"]`);
    expect(edge()!.classList.contains("selected")).toBe(true);
    await click(buttonByText("Remove"));
    const [write] = native.callsOf("plugin:sql|execute");
    expect(write.args.values).toContain(JSON.stringify([`Idea ${k % 20}b`]));
    // The graph without it is laid out on the next frames.
    await waitUntil(() => layer().dataset.edges === String(300 * 7 - 1), "the graph without the removed edge");
    expect(edge()).toBeNull();
  }, 60_000);

  /** 300 notes: a graph drawn in one layer. */
  const largeNotes = () => Array.from({ length: 300 }, (_, i) => note(`n${i}`, { title: `Note ${i}`, tags: ["t0", "t1", "t2", "t3", "t4"], connections: [`Idea ${i % 20}a`] }));
  const viewportOf = () =>
    $(".react-flow__viewport")!.style.transform.match(/translate\(([-\d.]+)px, ?([-\d.]+)px\) scale\(([-\d.]+)\)/)!.slice(1).map(Number);

  it("fits a large graph first to the model made with the saved places, also when they come after it was laid out", async () => {
    const notes = largeNotes();
    useNoteStore.setState({ notes });
    const far = { "note-n7": { x: 6000, y: 4000 } };
    let answer = (_value: unknown) => {};
    native.on("plugin:store|get", () => new Promise((resolve) => (answer = resolve)));
    await mount();
    // The model made without them is laid out (its minimap shows) before the saved places come.
    await waitUntil(() => !!$(".react-flow__minimap"), "the first layout");
    expect($(".graph-large-layer")).toBeNull();
    await act(async () => answer([far, true]));
    await waitUntil(() => !!$(".graph-large-layer"), "the large graph's layer");
    // The pane's centre shows the centre of the bounds with the far note in them.
    const { bounds } = layoutGraph(buildCompactGraph(notes, far), pageMeasure("sans-serif"));
    const [tx, ty, zoom] = viewportOf();
    const centre = [(120 / 2 - tx) / zoom, (40 / 2 - ty) / zoom];
    expect(centre[0]).toBeCloseTo(bounds.x + bounds.width / 2, 0);
    expect(centre[1]).toBeCloseTo(bounds.y + bounds.height / 2, 0);
  }, 60_000);

  it("shows again at the next load what Delete hid from a large graph's drawing, also when the rows are unchanged", async () => {
    useNoteStore.setState({ notes: largeNotes() });
    await mount();
    await waitUntil(() => !!$(".graph-large-layer[data-graph-drawn]"), "the large graph's layer");
    const layer = () => $(".graph-large-layer")!;
    // A drawn node lifted by the pointer and clicked, then Delete.
    const graph = buildCompactGraph(useNoteStore.getState().notes, {});
    const layout = layoutGraph(graph, pageMeasure("sans-serif"));
    const i = [...Array(graph.nodeCount).keys()].find((k) => nodeAt(graph, layout, graph.x[k] + 4, graph.y[k] + 4) === k)!;
    const [tx, ty, zoom] = viewportOf();
    await act(async () => {
      $(".react-flow__pane")!.dispatchEvent(new MouseEvent("pointermove", { bubbles: true, clientX: (graph.x[i] + 4) * zoom + tx, clientY: (graph.y[i] + 4) * zoom + ty }));
    });
    await settle();
    await click(node(graph.ids[i]));
    const press = async () => {
      for (const type of ["keydown", "keyup"]) {
        await act(async () => document.dispatchEvent(new KeyboardEvent(type, { key: "Delete", code: "Delete", bubbles: true })));
      }
    };
    await press();
    await waitUntil(() => layer().dataset.hiddenNodes === "1", "the drawing without the node");
    await settle();
    expect(layer().dataset.hiddenNodes).toBe("1");
    // What a load with unchanged rows hands over: a new list of the same records.
    await act(async () => {
      useNoteStore.setState((s) => ({ notes: [...s.notes], loads: s.loads + 1 }));
    });
    await waitUntil(() => layer().dataset.hiddenNodes === "0", "the drawing with everything again", 20_000);
    expect(native.callsOf("plugin:sql|execute")).toEqual([]);
  }, 60_000);

  it("toggles connect mode, opens a note on double-click and opens Quick Capture", async () => {
    await mount();
    await click(buttonByText("Connect"));
    expect(container.textContent).toContain("🔗 Connect mode — click & drag from any handle to connect notes");
    await click(buttonByText("Done"));
    expect(buttonByText("Connect")).toBeDefined();

    await act(async () => {
      node("note-a")!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    });
    expect(opened.map((n) => n.id)).toEqual(["a"]);

    await click(buttonByText("Add Note"));
    expect(useAppStore.getState().captureOpen).toBe(true);
  });

  it("takes the light colours while the root element has the class light", async () => {
    await mount();
    const box = () => node("note-b")!.querySelector<HTMLElement>(".graph-node-wrapper")!;
    expect(box().style.background).toBe("rgba(255, 255, 255, 0.08)");
    await act(async () => document.documentElement.classList.add("light"));
    await settle();
    expect(box().style.background).toBe("rgba(0, 0, 0, 0.04)");
    expect(box().style.color).toBe("rgb(0, 0, 0)");
  });

  it("shows the placeholder and zero counters without notes", async () => {
    useNoteStore.setState({ notes: [] });
    await mount();
    expect([...container.querySelectorAll(".react-flow__node")].map((n) => n.textContent)).toEqual(["No notes yet"]);
    expect([...container.querySelectorAll("[data-counter]")].map((b) => b.textContent?.trim())).toEqual(["0", "0", "0"]);
  });

  it("drops the nodes' backdrop blur only for a large graph", async () => {
    await mount();
    expect($(".graph-canvas")!.classList.contains("graph-large")).toBe(false);
    await act(async () => root.unmount());
    root = createRoot(container);
    useNoteStore.setState({ notes: Array.from({ length: 201 }, (_, i) => note(`n${i}`, { title: `Note ${i}` })) });
    await act(async () => root.render(<KnowledgeGraph onOpenNote={() => {}} />));
    await settle();
    expect($(".graph-canvas")!.classList.contains("graph-large")).toBe(true);
  });
});
