// Measurements that run inside the page and leave their result on the window: the bench
// only polls for it, so a page busy past the driver's 30 s script limit makes a slow
// figure, not a failed command.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Asks `probe` again until it answers something truthy, which it answers; a probe that
 * fails (the page busy past the driver's limit) is asked again. Answers null when `ms` run out.
 */
export async function pollPage(probe, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const value = await probe().catch(() => null);
    if (value) return value;
    await sleep(50);
  }
  return null;
}

/** Polls `window[name]` until the page has put a result there; throws naming `what` when `ms` run out. */
export async function resultOnWindow(session, name, ms, what) {
  const value = await pollPage(() => session.execute(`return window[arguments[0]] ?? null`, [name]), ms);
  if (!value) throw new Error(`no result after ${ms / 1000} s waiting for ${what}`);
  if (value.error) throw new Error(`${what}: ${value.error}`);
  return value;
}
