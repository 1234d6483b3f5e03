import { useEffect, useRef, useState } from "react";

/** How many cards the list draws at first, and how many more each time its end comes into view. */
export const REVEAL_STEP = 60;

/**
 * Draws a long list in steps: a large collection stays quick to open, and the
 * rest appears as the user scrolls towards the end (watched through `sentinel`).
 * `resetKey` starts again from the first step (a new query).
 */
export function useRevealedCount(total: number, resetKey: unknown) {
  const [count, setCount] = useState(REVEAL_STEP);
  const sentinel = useRef<HTMLDivElement | null>(null);

  useEffect(() => setCount(REVEAL_STEP), [resetKey]);

  useEffect(() => {
    const el = sentinel.current;
    if (!el || count >= total) return;
    if (typeof IntersectionObserver === "undefined") {
      setCount(total);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setCount((c) => Math.min(total, c + REVEAL_STEP));
      },
      { rootMargin: "600px" },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [count, total]);

  return { count: Math.min(count, total), sentinel };
}
