import { useMemo, useRef } from "react";

/**
 * Drops the answers that belong to an earlier content: take a ticket before waiting, renew the
 * guard whenever the content is replaced, and ignore an answer whose ticket has gone stale.
 */
export interface StaleGuard {
  ticket: () => number;
  isStale: (ticket: number) => boolean;
  renew: () => void;
}

export function useStaleGuard(): StaleGuard {
  const generation = useRef(0);
  return useMemo(
    () => ({
      ticket: () => generation.current,
      isStale: (ticket: number) => ticket !== generation.current,
      renew: () => {
        generation.current += 1;
      },
    }),
    [],
  );
}
