// The working lists fit the view once, when the first hand-over is in; a fit that changes later
// (a large graph's new bounds after a drag or a load) fits nothing by itself; it says once it has fitted.
import { afterEach, describe, expect, it } from "vitest";
import { act, useState } from "react";
import { mount, unmount } from "@/test/testKit";
import { useWorkingGraph } from "./graphCanvas";
import type { GraphEdgeRecord, GraphNodeRecord } from "./graphModel";

const node = (id: string): GraphNodeRecord => ({ id, type: "graphNode", position: { x: 0, y: 0 }, data: { label: id, nodeType: "note" } });
const NO_EDGES: GraphEdgeRecord[] = [];
const fits: string[] = [];
/** Whether the hook said it had fitted, each time the probe drew, with the fits made by then. */
const seen: string[] = [];
let next: (() => void) | null = null;

function Probe() {
  const [round, setRound] = useState(0);
  next = () => setRound((r) => r + 1);
  const [nodes] = useState(() => [[node("a")], [node("a"), node("b")]]);
  const { fitted } = useWorkingGraph(nodes[Math.min(round, 1)], NO_EDGES, round, true, () => fits.push(`fit ${round}`));
  seen.push(`${fitted ? "fitted" : "not fitted"} after ${fits.length} fits`);
  return null;
}

afterEach(() => unmount());

describe("useWorkingGraph", () => {
  it("fits once, and not again when a new fit, new nodes and a new load come", async () => {
    await mount(<Probe />);
    expect(fits).toEqual(["fit 0"]);
    await act(async () => next!());
    await act(async () => next!());
    expect(fits).toEqual(["fit 0"]);
    // Never said before the fit was made, and said from then on.
    expect(seen.filter((s) => s.startsWith("fitted")).every((s) => s === "fitted after 1 fits")).toBe(true);
    expect(seen).toContain("not fitted after 0 fits");
    expect(seen.at(-1)).toBe("fitted after 1 fits");
  });
});
