// Long work on a large graph done a little each animation frame, so the window keeps answering
// input while it goes on. All such work shares one budget a frame: several jobs begun together
// (the model, the layout, the drawing, the minimap's picture) take turns instead of adding up.

/** How long one frame works on all the jobs made in steps together, at most. */
export const STEP_MS = 25;
/** A frame that the page's own drawing already makes long (a view fading in, say) works this long. */
export const LEAST_STEP_MS = 4;
/** The budget is what the rest of the frame leaves of this, within the two above. */
export const FRAME_MS = 50;

interface Job {
  next: () => boolean;
  /** Runs only while no job in the foreground waits. */
  background: boolean;
}

const jobs: Job[] = [];
let frame = 0;
/** When the last frame's work ended, while the jobs run frame after frame. */
let lastEnd = 0;

function runJobs() {
  frame = 0;
  const start = performance.now();
  // What passed since the last frame's work is this frame's own drawing and its wait for the
  // display: the longer that was, the less this frame works.
  const rest = lastEnd ? start - lastEnd : 0;
  const until = start + Math.max(LEAST_STEP_MS, Math.min(STEP_MS, FRAME_MS - rest));
  try {
    while (jobs.length && performance.now() < until) {
      // In the order they began; the foreground first.
      const job = jobs.find((j) => !j.background) ?? jobs[0];
      let ended = false;
      try {
        while (!ended && performance.now() < until) ended = job.next();
      } catch (error) {
        ended = true;
        throw error;
      } finally {
        const at = ended ? jobs.indexOf(job) : -1;
        if (at >= 0) jobs.splice(at, 1);
      }
    }
  } finally {
    // A job that failed ends alone: the others go on.
    if (jobs.length && !frame) frame = requestAnimationFrame(runJobs);
    lastEnd = jobs.length ? performance.now() : 0;
  }
}

/**
 * Runs `steps` from the next frame on, within the frame's budget shared with every other job,
 * and hands its result to `done` once it ends; the answer stops it before then. A job in the
 * `background` (a picture nobody waits for) runs only in what the others leave of the budget.
 */
export function runInFrames<T>(steps: Generator<void, T, void>, done: (result: T) => void, background = false): () => void {
  const job: Job = {
    background,
    next: () => {
      const step = steps.next();
      if (step.done) done(step.value);
      return !!step.done;
    },
  };
  jobs.push(job);
  if (!frame) frame = requestAnimationFrame(runJobs);
  return () => {
    const at = jobs.indexOf(job);
    if (at >= 0) jobs.splice(at, 1);
    if (!jobs.length && frame) {
      cancelAnimationFrame(frame);
      frame = lastEnd = 0;
    }
  };
}

/** Runs `steps` to their end at once, for work small enough not to be noticed. */
export function runAtOnce<T>(steps: Generator<void, T, void>): T {
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}
