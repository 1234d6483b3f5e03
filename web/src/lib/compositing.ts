/**
 * Whether the web view draws this page without compositing: the native side marks the root
 * element with `no-blur` before the page's first script runs, and the mark holds for the run.
 */
export function drawnWithoutCompositing(): boolean {
  return document.documentElement.classList.contains("no-blur");
}
