// A node lifted out of a large graph's drawing must cover its drawn copy exactly: the box the
// layout works out for each node is the box GraphNode's own styles make.
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { ReactFlow, ReactFlowProvider } from "@xyflow/react";
import { installNativeStandIn } from "@/test/nativeStandIn";
import { mount, unmount } from "@/test/testKit";
import { GraphNode } from "./GraphNode";
import { buildCompactGraph } from "./compactGraph";
import { nodeRecord } from "./graphModel";
import { layoutGraph, type Measure } from "./largeGraphLayout";

// Any fixed measure will do: both sides are worked out with it.
const measure: Measure = (text, size, weight) => ({ width: text.length * size * 0.55 + weight / 100, line: size * 1.25 });

beforeAll(() => {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});

beforeEach(() => {
  const native = installNativeStandIn();
  native.on("read_image_base64", () => "");
});
afterEach(() => unmount());

const px = (value: string) => (value === "" ? 0 : Number(value.replace("px", "")));

/** The box GraphNode's styles give a node, from the sizes written on its elements. */
function styledBox(wrapper: HTMLElement, label: string) {
  const border = px(wrapper.style.borderWidth || wrapper.style.border.split(" ")[0]);
  const weight = Number(wrapper.style.fontWeight);
  const inner = wrapper.querySelector<HTMLElement>(":scope > div:not(.react-flow__handle)")!;
  if (inner.querySelector("img, span") && inner.style.width) {
    return { width: px(inner.style.width) + 2 * border, height: px(inner.style.height) + 2 * border };
  }
  const [padY, padX] = inner.style.padding.split(" ").map(px);
  const [glyphSpan] = inner.querySelectorAll<HTMLElement>("span");
  const glyph = measure(glyphSpan.textContent!, px(glyphSpan.style.fontSize), weight);
  const text = measure(label, px(wrapper.style.fontSize), weight);
  return {
    width: 2 * border + 2 * padX + glyph.width + px(inner.style.gap) + text.width,
    height: 2 * (border + padY) + Math.max(text.line, px(glyphSpan.style.fontSize)),
  };
}

describe("node boxes", () => {
  it("are the same in GraphNode's styles and in the large graph's layout, for every kind and the picture variant", async () => {
    const g = buildCompactGraph(
      [
        { id: "a", title: "A note with a title", tags: ["ai"], entities: ["Paris"], connections: ["Elsewhere"] },
        { id: "b", title: "Pictured", image: "/pics/b.png" },
      ],
      {},
    );
    const layout = layoutGraph(g, measure);
    const nodes = Array.from({ length: g.nodeCount }, (_, i) => nodeRecord(g, i));
    await mount(
      <ReactFlowProvider>
        <div style={{ width: 800, height: 600 }}>
          <ReactFlow nodes={nodes} edges={[]} nodeTypes={{ graphNode: GraphNode }} />
        </div>
      </ReactFlowProvider>,
    );
    expect(g.nodeCount).toBe(5);
    for (let i = 0; i < g.nodeCount; i++) {
      const wrapper = document.querySelector<HTMLElement>(`.react-flow__node[data-id="${g.ids[i]}"] .graph-node-wrapper`)!;
      const box = styledBox(wrapper, g.labels[i]);
      // The layout keeps 32-bit floats.
      expect({ id: g.ids[i], width: layout.width[i], height: layout.height[i] }).toEqual({
        id: g.ids[i],
        width: expect.closeTo(box.width, 3),
        height: expect.closeTo(box.height, 3),
      });
    }
  });
});
