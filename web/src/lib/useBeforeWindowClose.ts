import { useEffect, useRef } from "react";
import { emit, listen, type UnlistenFn } from "./event";

const CLOSE_REQUESTED = "window-close-requested";
const CLOSE_ANSWERED = "window-close-answered";
// The native side closes the window 2 s after its request at the latest: what is typed by then
// is kept with time left to store it.
const KEYS_WAIT_MS = 1500;

interface CloseRequested {
  /** The key presses the window has handed to this page since it loaded. */
  keys?: number;
}

// The key presses this page has been handed: counted before any handler of the page sees them.
let keysArrived = 0;
const keyWaiters = new Set<() => void>();
if (typeof window !== "undefined") {
  window.addEventListener(
    "keydown",
    (e) => {
      if (!e.isTrusted) return;
      keysArrived++;
      for (const check of [...keyWaiters]) check();
    },
    true,
  );
}

/**
 * Settles once `keys` key presses have reached the page and done their work (the text they
 * typed is in its field and its handlers have run), or after a bound when some never come.
 */
export function waitForKeys(keys: number, boundMs = KEYS_WAIT_MS): Promise<void> {
  if (keysArrived >= keys) return Promise.resolve();
  return new Promise((resolve) => {
    const done = () => {
      keyWaiters.delete(check);
      clearTimeout(bound);
      // The key's own work (its input, the view's change handler) runs in the task of its keydown.
      setTimeout(resolve, 0);
    };
    const check = () => {
      if (keysArrived >= keys) done();
    };
    const bound = setTimeout(done, boundMs);
    keyWaiters.add(check);
  });
}

/**
 * Runs `beforeClose` when the window is asked to close and answers once it has ended, so the
 * window closes after it (the native side waits for the answer a bounded time only). Keys the
 * window took before the close, still on their way to the page, reach it first.
 */
export function useBeforeWindowClose(beforeClose: () => Promise<unknown>): void {
  const latest = useRef(beforeClose);
  latest.current = beforeClose;

  useEffect(() => {
    let unlisten: UnlistenFn | null = null;
    let gone = false;
    const answer = () =>
      void emit(CLOSE_ANSWERED).catch((e: unknown) => console.error("Failed to answer the close request:", e));
    listen<CloseRequested | null>(CLOSE_REQUESTED, (e) => {
      const keys = typeof e.payload?.keys === "number" ? e.payload.keys : 0;
      void waitForKeys(keys)
        .then(() => latest.current())
        .catch((e: unknown) => console.error("Failed to finish before the window closed:", e))
        .finally(answer);
    }).then(
      (fn) => {
        if (gone) void fn();
        else unlisten = fn;
      },
      (e: unknown) => console.error("Failed to listen for the close request:", e),
    );
    return () => {
      gone = true;
      void unlisten?.();
    };
  }, []);
}
