import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "@/test/nativeStandIn";
import { waitUntil } from "@/test/testKit";

let native: NativeStandIn;
let stored: Map<string, unknown>;

async function freshModule() {
  vi.resetModules();
  return import("./useAppStore");
}

// The save's delay runs on fake timers: a test moves it on, and no save outlives its test.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  native = installNativeStandIn();
  stored = new Map();
  native.on("plugin:store|load", () => 7);
  native.on("plugin:store|get", ({ key }) => [stored.get(key as string) ?? null, stored.has(key as string)]);
  native.on("plugin:store|set", ({ key, value }) => void stored.set(key as string, value));
  native.on("plugin:store|save", () => null);
});
afterEach(async () => {
  // Runs a save still waiting, while this test's stand-in answers it.
  await vi.runOnlyPendingTimersAsync();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("updateSettings and persistSettings", () => {
  it("changes memory at once, writes the whole object and saves once, 500 ms after the last change", async () => {
    const { useAppStore, DEFAULT_SETTINGS } = await freshModule();
    const { updateSettings } = useAppStore.getState();
    updateSettings({ theme: "light" });
    updateSettings({ theme: "system" });
    updateSettings({ theme: "dark", extra: 1 });
    expect(useAppStore.getState().settings).toEqual({ ...DEFAULT_SETTINGS, theme: "dark", extra: 1 });
    // Waits without moving the fake clock, so the save's delay is measured from here.
    await waitUntil(() => native.callsOf("plugin:store|set").length === 3, "three writes");
    expect(native.callsOf("plugin:store|load")[0].args).toEqual({ path: "settings.json" });
    expect(native.callsOf("plugin:store|set").map((c) => (c.args.value as { theme: string }).theme)).toEqual([
      "light", "system", "dark",
    ]);
    expect(stored.get("settings")).toEqual({ ...DEFAULT_SETTINGS, theme: "dark", extra: 1 });
    expect(native.callsOf("plugin:store|save")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(499);
    expect(native.callsOf("plugin:store|save")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(native.callsOf("plugin:store|save")).toEqual([{ cmd: "plugin:store|save", args: { rid: 7 } }]);
  });

  it("a facility that refuses keeps the change in memory and logs a plain line", async () => {
    native.on("plugin:store|set", () => {
      throw "Command plugin:store|set not allowed by ACL";
    });
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const { useAppStore } = await freshModule();
    useAppStore.getState().updateSettings({ ollamaModel: "" });
    await vi.waitFor(() => expect(log).toHaveBeenCalled());
    expect(useAppStore.getState().settings.ollamaModel).toBe("");
    expect(log.mock.calls).toEqual([["Settings persistence not available:", "Command plugin:store|set not allowed by ACL"]]);
  });
});

describe("loadSettings", () => {
  it("merges the stored keys over the defaults and writes the full set back", async () => {
    stored.set("settings", { theme: "light", custom: "kept" });
    const { useAppStore, loadSettings, DEFAULT_SETTINGS } = await freshModule();
    await loadSettings();
    await vi.waitFor(() => expect(native.callsOf("plugin:store|set")).toHaveLength(1));
    expect(useAppStore.getState().settings).toEqual({ ...DEFAULT_SETTINGS, theme: "light", custom: "kept" });
    expect(stored.get("settings")).toEqual({ ...DEFAULT_SETTINGS, theme: "light", custom: "kept" });
  });

  it.each([["no key", undefined], ["null", null], ["false", false]])("with %s stored keeps the defaults and writes nothing", async (_n, value) => {
    if (value !== undefined) stored.set("settings", value);
    const { useAppStore, loadSettings, DEFAULT_SETTINGS } = await freshModule();
    await loadSettings();
    // Any persist would be queued by now; let it run to its end before looking.
    await vi.dynamicImportSettled();
    expect(useAppStore.getState().settings).toEqual(DEFAULT_SETTINGS);
    expect(native.callsOf("plugin:store|set")).toEqual([]);
  });

  it("a missing facility is ignored without a console line", async () => {
    native.on("plugin:store|load", () => {
      throw "Command plugin:store|load not found";
    });
    const log = vi.spyOn(console, "log");
    const error = vi.spyOn(console, "error");
    const { loadSettings } = await freshModule();
    await loadSettings();
    expect(log).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
  });
});
