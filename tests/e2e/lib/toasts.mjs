// Toasts last 2.5 s; polling for one over WebDriver on a busy machine can miss it. The page
// records each toast as it appears, and the tests read that record instead.

/** Installs the recorder in the page (again after a reload; twice is harmless). */
export async function recordToasts(session) {
  await session.execute(`
    if (window.__toasts) return;
    window.__toasts = [];
    const seen = new WeakMap();
    const scan = () => {
      for (const el of document.querySelectorAll('[data-testid="toast"]')) {
        const text = el.textContent.trim();
        if (!text || seen.get(el) === text) continue;
        seen.set(el, text);
        window.__toasts.push({ text, kind: el.getAttribute("data-kind") ?? "?", taken: false });
      }
    };
    new MutationObserver(scan).observe(document.documentElement, { childList: true, subtree: true, characterData: true, attributes: true });
    scan();`);
}

/**
 * Waits for a recorded toast reading `text` that no earlier wait took, takes it and answers its
 * kind. A toast shown before the wait began counts, so a fast one is never missed.
 */
export async function takeToast(session, text, ms) {
  try {
    return await session.waitFor(
      () => session.execute(
        `const t = (window.__toasts ?? []).find((t) => !t.taken && t.text === arguments[0]);
         if (!t) return false;
         t.taken = true;
         return t.kind;`,
        [text],
      ),
      ms,
      `the toast "${text}"`,
    );
  } catch (e) {
    const seen = await recordedToasts(session).catch(() => "unreadable");
    throw new Error(`${e.message}; toasts recorded: ${JSON.stringify(seen)}`);
  }
}

/** The texts of every toast recorded since the page loaded, in order. */
export function recordedToasts(session) {
  return session.execute("return (window.__toasts ?? []).map((t) => t.text)");
}

/** Marks every recorded toast as taken, so the next test waits only for its own. */
export function forgetToasts(session) {
  return session.execute("for (const t of window.__toasts ?? []) t.taken = true;");
}

/** The texts of the recorded toasts no wait has taken yet. */
export function pendingToasts(session) {
  return session.execute("return (window.__toasts ?? []).filter((t) => !t.taken).map((t) => t.text)");
}
