import { useEffect } from "react";
import { listenDownloads } from "@/lib/downloads";
import type { UnlistenFn } from "@/lib/event";
import type { ToastMessage } from "./Toast";

/** Says in a toast where each download of the page went, or why it did not. */
export function useDownloadToast(showToast: (text: string, kind?: ToastMessage["kind"]) => void): void {
  useEffect(() => {
    let unlisten: UnlistenFn | null = null;
    let gone = false;
    listenDownloads({
      finished: (path) => showToast(`Saved to ${path}`),
      failed: (_name, error) => showToast(`Download failed: ${error}`, "error"),
    }).then(
      (fn) => {
        if (gone) void fn();
        else unlisten = fn;
      },
      (e: unknown) => console.error("Failed to listen for downloads:", e),
    );
    return () => {
      gone = true;
      void unlisten?.();
    };
  }, [showToast]);
}
