import { useEffect, type RefObject } from "react";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';
const FIELD = "input:not([disabled]), textarea:not([disabled]), select:not([disabled])";

/** Where the focus goes when the dialog opens: its first field, its first button, or that element. */
export type DialogStart = "field" | "button" | RefObject<HTMLElement | null>;

// Dialogs open one over another; only the topmost one keeps the keyboard.
const openDialogs: RefObject<HTMLElement | null>[] = [];

function focusables(dialog: HTMLElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

function startElement(dialog: HTMLElement, start: DialogStart): HTMLElement | undefined {
  if (typeof start !== "string" && start.current) return start.current;
  const all = focusables(dialog);
  const wanted = start === "field" ? all.find((el) => el.matches(FIELD)) : all.find((el) => el.matches("button"));
  return wanted ?? all[0];
}

/**
 * While `open`, keeps the keyboard inside the dialog: the focus moves in when it opens, Tab and
 * Shift+Tab cycle through its controls, a focus that lands behind it is brought back, and the
 * element that had the focus before gets it again when the dialog closes.
 */
export function useDialogFocus(dialog: RefObject<HTMLElement | null>, open: boolean, start: DialogStart) {
  useEffect(() => {
    if (!open) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const own = () => (openDialogs[openDialogs.length - 1] === dialog ? dialog.current : null);
    openDialogs.push(dialog);

    const enter = () => {
      const el = dialog.current;
      if (el && !el.contains(document.activeElement)) startElement(el, start)?.focus();
    };
    enter();

    const onKeyDown = (e: KeyboardEvent) => {
      const el = own();
      if (!el || e.key !== "Tab") return;
      const all = focusables(el);
      if (all.length === 0) {
        e.preventDefault();
        return;
      }
      const at = all.indexOf(document.activeElement as HTMLElement);
      const wrapTo = e.shiftKey ? (at <= 0 ? all[all.length - 1] : null) : at === -1 || at === all.length - 1 ? all[0] : null;
      if (wrapTo) {
        e.preventDefault();
        wrapTo.focus();
      }
    };
    const onFocusIn = (e: FocusEvent) => {
      const el = own();
      if (el && e.target instanceof Node && !el.contains(e.target)) startElement(el, start)?.focus();
    };
    document.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("keydown", onKeyDown, true);
      document.removeEventListener("focusin", onFocusIn);
      openDialogs.splice(openDialogs.indexOf(dialog), 1);
      if (before?.isConnected) before.focus();
    };
  }, [dialog, open, start]);
}
