// The one polling wait of the harness: conditions, never fixed sleeps.

// No wait gives up sooner than this: on a slow, busy machine a step that takes 1 s may take 20.
export const WAIT_FLOOR_MS = Number(process.env.QUORVANE_E2E_WAIT_FLOOR_MS ?? 20000);

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Polls `fn` (sync or async) until it answers a truthy value, which it answers; gives up after
 * `ms` (at least WAIT_FLOOR_MS) with an error naming `what` and the last answer or error.
 */
export async function waitUntil(fn, ms = WAIT_FLOOR_MS, what = "condition", every = 100) {
  const limit = Math.max(ms, WAIT_FLOOR_MS);
  const end = Date.now() + limit;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) break;
    await sleep(every);
  }
  throw new Error(`timed out after ${limit} ms waiting for ${what}: ${last instanceof Error ? last.message : JSON.stringify(last)}`);
}
