import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { loadGraphPositions, saveGraphPositions } from "./graphPositions";

const RID = 3;

/** A key-value facility holding one file in memory, as the native side keeps it between a set and a save. */
function installStoreFacility(native: NativeStandIn, initial: Record<string, unknown> = {}) {
  const memory: Record<string, unknown> = { ...initial };
  const saved: Record<string, unknown>[] = [];
  native.on("plugin:store|load", () => RID);
  native.on("plugin:store|get", (args) => ((args.key as string) in memory ? [memory[args.key as string], true] : [null, false]));
  native.on("plugin:store|set", (args) => {
    memory[args.key as string] = args.value;
    return null;
  });
  native.on("plugin:store|save", () => {
    saved.push(structuredClone(memory));
    return null;
  });
  return { memory, saved };
}

let native: NativeStandIn;
let consoleSpies: ReturnType<typeof vi.spyOn>[];

beforeEach(() => {
  native = installNativeStandIn();
  window.localStorage.clear();
  consoleSpies = (["log", "warn", "error"] as const).map((m) => vi.spyOn(console, m));
});

afterEach(() => {
  // Neither path shows or logs anything.
  for (const spy of consoleSpies) {
    expect(spy).not.toHaveBeenCalled();
    spy.mockRestore();
  }
});

describe("loadGraphPositions", () => {
  it("reads the key graphPositions of graph.json", async () => {
    installStoreFacility(native, { graphPositions: { "note-a": { x: 1, y: 2 } } });
    expect(await loadGraphPositions()).toEqual({ "note-a": { x: 1, y: 2 } });
    expect(native.callsOf("plugin:store|load")[0].args).toEqual({ path: "graph.json" });
    expect(native.callsOf("plugin:store|get")[0].args).toEqual({ rid: RID, key: "graphPositions" });
  });

  it("answers an empty map for a file without the key, without looking at local storage", async () => {
    installStoreFacility(native);
    window.localStorage.setItem("graphPositions", JSON.stringify({ "tag-x": { x: 9, y: 9 } }));
    expect(await loadGraphPositions()).toEqual({});
  });

  it.each([
    ["no item", null, {}],
    ["the saved map", JSON.stringify({ "tag-x": { x: 9, y: -9 } }), { "tag-x": { x: 9, y: -9 } }],
    ["broken text", "{not json", {}],
  ])("falls back to local storage when the facility is absent: %s", async (_name, item, expected) => {
    if (item !== null) window.localStorage.setItem("graphPositions", item);
    expect(await loadGraphPositions()).toEqual(expected);
  });

  it("falls back when the facility refuses", async () => {
    native.on("plugin:store|load", () => {
      throw "Command plugin:store|load not allowed by ACL";
    });
    window.localStorage.setItem("graphPositions", JSON.stringify({ "note-z": { x: 0, y: 1 } }));
    expect(await loadGraphPositions()).toEqual({ "note-z": { x: 0, y: 1 } });
  });
});

describe("saveGraphPositions", () => {
  it("sets the whole map and saves the file at once", async () => {
    const file = installStoreFacility(native);
    const map = { "note-a": { x: 1, y: 2 }, "tag-b": { x: 3, y: 4 } };
    await saveGraphPositions(map);
    expect(native.callsOf("plugin:store|set")[0].args).toEqual({ rid: RID, key: "graphPositions", value: map });
    expect(file.saved).toEqual([{ graphPositions: map }]);
    expect(window.localStorage.getItem("graphPositions")).toBeNull();
  });

  it("keeps the map in local storage when the facility is absent, and reads it back", async () => {
    const map = { "note-a": { x: -1.5, y: 2.25 } };
    await saveGraphPositions(map);
    expect(JSON.parse(window.localStorage.getItem("graphPositions")!)).toEqual(map);
    expect(await loadGraphPositions()).toEqual(map);
  });

  it("ends with the most recent map when saves overlap", async () => {
    const file = installStoreFacility(native);
    let releaseFirst!: () => void;
    const firstHeld = new Promise<void>((resolve) => (releaseFirst = resolve));
    let loads = 0;
    native.on("plugin:store|load", async () => {
      // The first opening is slow; without ordering the older map would be written last.
      if (loads++ === 0) await firstHeld;
      return RID;
    });
    const older = saveGraphPositions({ "note-a": { x: 1, y: 1 } });
    const newer = saveGraphPositions({ "note-a": { x: 2, y: 2 }, "note-b": { x: 3, y: 3 } });
    releaseFirst();
    await Promise.all([older, newer]);
    expect(file.memory.graphPositions).toEqual({ "note-a": { x: 2, y: 2 }, "note-b": { x: 3, y: 3 } });
    expect(file.saved.at(-1)).toEqual({ graphPositions: file.memory.graphPositions });
  });
});
