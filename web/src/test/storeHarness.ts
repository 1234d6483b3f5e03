// The stores' tests: each test gets a fresh copy of the store's module, a fresh stand-in for
// the native side, and console.error caught, so that what a store logs can be read and stays quiet.
import { afterEach, beforeEach, vi } from "vitest";
import { installNativeStandIn, type NativeStandIn } from "./nativeStandIn";

export interface StoreHarness<S> {
  /** The running test's stand-in. */
  readonly native: NativeStandIn;
  /** console.error, caught for the running test. */
  readonly consoleError: ReturnType<typeof vi.spyOn>;
  /** The store from a fresh copy of its module, with a fresh database handle. */
  fresh(): Promise<S>;
}

/** Installs the harness for every test of the calling file; `load` imports the store's module. */
export function storeHarness<S>(load: () => Promise<S>): StoreHarness<S> {
  let native: NativeStandIn | null = null;
  let consoleError: ReturnType<typeof vi.spyOn> | null = null;
  beforeEach(() => {
    native = installNativeStandIn();
    consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
  return {
    get native() {
      if (!native) throw new Error("the store harness's stand-in is there only inside a test");
      return native;
    },
    get consoleError() {
      if (!consoleError) throw new Error("console.error is caught only inside a test");
      return consoleError;
    },
    async fresh() {
      vi.resetModules();
      return load();
    },
  };
}
