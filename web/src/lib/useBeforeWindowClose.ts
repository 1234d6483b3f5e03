import { useEffect, useRef } from "react";
import { emit, listen, type UnlistenFn } from "./event";

const CLOSE_REQUESTED = "window-close-requested";
const CLOSE_ANSWERED = "window-close-answered";

/**
 * Runs `beforeClose` when the window is asked to close and answers once it has ended, so the
 * window closes after it (the native side waits for the answer a bounded time only).
 */
export function useBeforeWindowClose(beforeClose: () => Promise<unknown>): void {
  const latest = useRef(beforeClose);
  latest.current = beforeClose;

  useEffect(() => {
    let unlisten: UnlistenFn | null = null;
    let gone = false;
    const answer = () =>
      void emit(CLOSE_ANSWERED).catch((e: unknown) => console.error("Failed to answer the close request:", e));
    listen(CLOSE_REQUESTED, () => {
      void Promise.resolve()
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
