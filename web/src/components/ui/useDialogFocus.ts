import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

// Dialogs open one over another; only the topmost one keeps the keyboard.
const openDialogs: RefObject<HTMLElement | null>[] = [];

function focusables(dialog: HTMLElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

/** The given start element while it is shown, else the dialog's first button, else its first control. */
function startElement(dialog: HTMLElement, start: RefObject<HTMLElement | null> | undefined): HTMLElement | undefined {
  if (start?.current && dialog.contains(start.current)) return start.current;
  const all = focusables(dialog);
  return all.find((el) => el.matches("button")) ?? all[0];
}

/**
 * While `open`, keeps the keyboard inside the dialog: the focus moves in when it opens (to `start`,
 * or the first button where no field takes the focus by itself), Tab and
 * Shift+Tab cycle through its controls, a focus that lands behind it is brought back, and the
 * element that had the focus before gets it again when the dialog closes.
 */
export function useDialogFocus(dialog: RefObject<HTMLElement | null>, open: boolean, start?: RefObject<HTMLElement | null>) {
  const returnTo = useRef<HTMLElement | null>(null);

  // Before any effect of the opening render, so the element to return to is still the focused one.
  useLayoutEffect(() => {
    if (!open) return;
    returnTo.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const own = () => (openDialogs[openDialogs.length - 1] === dialog ? dialog.current : null);
    openDialogs.push(dialog);

    const enter = () => {
      const el = dialog.current;
      if (el && !el.contains(document.activeElement)) startElement(el, start)?.focus();
    };
    enter();

    const onKeyDown = (e: KeyboardEvent) => {
      const el = own();
      // Shift+Tab may come as an unnamed key on the Tab key's place (the left-tab key value).
      if (!el || (e.key !== "Tab" && e.code !== "Tab")) return;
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
    };
  }, [dialog, open, start]);

  // After the closing render: React puts back the focus it saw before a commit, so giving it
  // back inside the commit would be undone.
  useEffect(() => {
    if (!open) return;
    return () => {
      const el = returnTo.current;
      returnTo.current = null;
      if (el?.isConnected) el.focus();
    };
  }, [open]);
}
