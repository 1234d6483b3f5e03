// Long work on a large graph done a little each animation frame, so the window keeps answering
// input while it goes on.

/** How long one frame works on a job made in steps. */
export const STEP_MS = 25;

/**
 * Runs `steps` from now on, at most `stepMs` a frame, and hands its result to `done` once it
 * ends; the answer stops it before then.
 */
export function runInFrames<T>(steps: Generator<void, T, void>, done: (result: T) => void, stepMs = STEP_MS): () => void {
  let frame = 0;
  const run = () => {
    const until = performance.now() + stepMs;
    for (;;) {
      const next = steps.next();
      if (next.done) return done(next.value);
      if (performance.now() >= until) break;
    }
    frame = requestAnimationFrame(run);
  };
  run();
  return () => cancelAnimationFrame(frame);
}

/** Runs `steps` to their end at once, for work small enough not to be noticed. */
export function runAtOnce<T>(steps: Generator<void, T, void>): T {
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}
