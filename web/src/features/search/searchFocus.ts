import { useEffect, type RefObject } from "react";

// A focus asked for before the search view is drawn waits for its field to mount.
let pending = false;
const fields = new Set<() => void>();

/** Puts the focus in the search box's field, now or as soon as it is shown. */
export function requestSearchFocus(): void {
  pending = true;
  for (const take of fields) take();
}

/** Lets the search box's field take a requested focus. */
export function useSearchFocus(field: RefObject<HTMLInputElement | null>): void {
  useEffect(() => {
    const take = () => {
      if (!pending || !field.current) return;
      pending = false;
      field.current.focus();
    };
    fields.add(take);
    take();
    return () => {
      fields.delete(take);
    };
  }, [field]);
}
