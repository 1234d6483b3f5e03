import { describe, expect, it } from "vitest";
import { endExit, requestView, startViewSwitch } from "./viewSwitch";

describe("viewSwitch", () => {
  it("shows the first view without an exit, and asking for it again changes nothing", () => {
    const s = startViewSwitch("dashboard");
    expect(s).toEqual({ shown: "dashboard", target: "dashboard", mount: 0, exiting: false });
    expect(requestView(s, "dashboard")).toBe(s);
  });

  it("lets the view on show leave before the next one enters as a new mount", () => {
    const leaving = requestView(startViewSwitch("dashboard"), "notes");
    expect(leaving).toEqual({ shown: "dashboard", target: "notes", mount: 0, exiting: true });
    expect(endExit(leaving, 0)).toEqual({ shown: "notes", target: "notes", mount: 1, exiting: false });
  });

  it("ends on the last view asked for, however many come during one exit", () => {
    let s = requestView(startViewSwitch("dashboard"), "notes");
    for (const view of ["write", "search", "focus", "graph"]) s = requestView(s, view);
    expect(s).toMatchObject({ shown: "dashboard", target: "graph", exiting: true });
    expect(endExit(s, 0)).toEqual({ shown: "graph", target: "graph", mount: 1, exiting: false });
  });

  it("mounts the view on show afresh when the clicks come back to it during its exit", () => {
    const s = requestView(requestView(startViewSwitch("dashboard"), "notes"), "dashboard");
    expect(endExit(s, 0)).toEqual({ shown: "dashboard", target: "dashboard", mount: 1, exiting: false });
  });

  it("ignores an end that comes twice or from an older mount", () => {
    const first = endExit(requestView(startViewSwitch("dashboard"), "notes"), 0);
    expect(endExit(first, 0)).toBe(first);
    const second = requestView(first, "write");
    expect(endExit(second, 0)).toBe(second);
    expect(endExit(second, 1)).toMatchObject({ shown: "write", mount: 2, exiting: false });
  });
});
