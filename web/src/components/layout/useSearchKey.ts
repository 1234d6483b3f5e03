import { useEffect } from "react";

/** Ctrl+K or Meta+K calls `onSearch`, except while a dialog is open (the keyboard is the dialog's then). */
export function useSearchKey(onSearch: () => void, dialogOpen: boolean) {
  useEffect(() => {
    if (dialogOpen) return;
    const onKeyDown = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.key === "k") {
        e.preventDefault();
        onSearch();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [onSearch, dialogOpen]);
}
