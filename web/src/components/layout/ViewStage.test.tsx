import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { waitUntil } from "@/test/testKit";
import { ViewStage } from "./ViewStage";

// jsdom has no Web Animations: each element animation is recorded, and finished by hand or never.
interface Played {
  target: HTMLElement;
  keyframes: Keyframe[];
  fill?: FillMode;
  cancelled: boolean;
  finish: () => void;
}
let played: Played[] = [];
let root: Root;
let container: HTMLDivElement;

beforeEach(() => {
  played = [];
  HTMLElement.prototype.animate = function (this: HTMLElement, keyframes: Keyframe[], options: KeyframeAnimationOptions) {
    const entry: Played = { target: this, keyframes, fill: options.fill, cancelled: false, finish: () => {} };
    const animation = {
      onfinish: null as null | (() => void),
      cancel() {
        entry.cancelled = true;
        animation.onfinish = null;
      },
    };
    entry.finish = () => act(() => animation.onfinish?.());
    played.push(entry);
    return animation as unknown as Animation;
  } as never;
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  delete (HTMLElement.prototype as { animate?: unknown }).animate;
});

const show = (view: string) =>
  act(() =>
    root.render(
      <ViewStage view={view}>
        {(v) => <p>{v}</p>}
      </ViewStage>,
    ),
  );
const views = () => [...container.querySelectorAll<HTMLElement>('[data-testid^="view-"]')];
const shown = () => views().map((v) => `${v.dataset.testid}:${v.textContent}`);
const exits = () => played.filter((p) => p.fill === "forwards");
const enters = () => played.filter((p) => p.fill === undefined);

describe("ViewStage", () => {
  it("lets the view on show leave up and out before the last view asked for enters", () => {
    show("dashboard");
    expect(shown()).toEqual(["view-dashboard:dashboard"]);
    expect(enters()[0].keyframes).toEqual([
      { opacity: 0, transform: "translateY(8px)" },
      { opacity: 1, transform: "translateY(0)" },
    ]);

    for (const view of ["notes", "write", "search"]) show(view);
    expect(shown()).toEqual(["view-dashboard:dashboard"]);
    expect(exits()).toHaveLength(1);
    expect(exits()[0].keyframes[1]).toEqual({ opacity: 0, transform: "translateY(-8px)" });
    expect(views()[0].style.pointerEvents).toBe("none");
    expect(enters()[0].cancelled).toBe(true);

    exits()[0].finish();
    expect(shown()).toEqual(["view-search:search"]);
    expect(views()[0].style.pointerEvents).toBe("");
    expect(exits()[0].cancelled).toBe(true);
    expect(enters()).toHaveLength(2);

    // An entry that is over leaves the timeline.
    enters()[1].finish();
    expect(enters()[1].cancelled).toBe(true);
  });

  it("ends an exit whose finish event never comes on its grace timer", async () => {
    show("dashboard");
    // Taken before the change that starts the timer: a slow change must not count against it.
    const started = performance.now();
    show("notes");
    await waitUntil(() => shown()[0] === "view-notes:notes", "the notes view after the grace timer", 5000);
    expect(performance.now() - started).toBeGreaterThanOrEqual(250);
    expect(exits()[0].cancelled).toBe(true);
  });

  it("answers any click rate with the last view, and a late end of an older exit changes nothing", async () => {
    show("dashboard");
    show("notes");
    const first = exits()[0];
    first.finish();
    show("write");
    first.finish();
    expect(shown()).toEqual(["view-notes:notes"]);
    show("dashboard");
    exits()[1].finish();
    expect(shown()).toEqual(["view-dashboard:dashboard"]);
  });

  it("without element animations switches at once", () => {
    delete (HTMLElement.prototype as { animate?: unknown }).animate;
    show("dashboard");
    show("graph");
    expect(shown()).toEqual(["view-graph:graph"]);
  });
});
