// Small helpers for the views' tests: mount into the document, click, type, find by text, and
// let the page's work finish by waiting for it to go quiet.
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { vi } from "vitest";
import { currentStandIn } from "./nativeStandIn";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLDivElement | null = null;

export async function mount(node: ReactNode): Promise<void> {
  unmount();
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root!.render(node));
  await settle();
}

export function unmount(): void {
  if (root) act(() => root!.unmount());
  container?.remove();
  root = null;
  container = null;
}

// Changes of the document other than inline styles (animations move those on every frame).
let changes = 0;
new MutationObserver((records) => {
  if (records.some((r) => r.type !== "attributes" || r.attributeName !== "style")) changes++;
}).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });

function snapshot(): string {
  const native = currentStandIn();
  return `${changes}/${native?.calls.length ?? 0}/${native?.pending() ?? 0}`;
}

const SETTLE_MS = 60_000;
// Fake timers also stop Date (vitest leaves performance alone unless asked); limits keep to it.
const realNow = () => performance.now();

/**
 * Lets the page's pending work run until it is quiet: two rounds in a row (each a full turn of
 * the event loop with the dynamic imports settled) change nothing in the document and send no
 * native call. Works with real and fake timers alike, as it turns the loop with the real ones.
 */
export async function settle(): Promise<void> {
  const end = realNow() + SETTLE_MS;
  let quietRounds = 0;
  while (quietRounds < 2) {
    const before = snapshot();
    await act(async () => {
      await vi.dynamicImportSettled();
    });
    quietRounds = snapshot() === before ? quietRounds + 1 : 0;
    if (realNow() > end) throw new Error(`the page did not go quiet within ${SETTLE_MS} ms`);
  }
}

/** Lets the page run until `done` holds, for work behind real timers or lazily loaded modules. */
export async function waitUntil(done: () => boolean, what: string, ms = SETTLE_MS): Promise<void> {
  const end = realNow() + ms;
  while (!done()) {
    if (realNow() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await act(async () => {
      await vi.dynamicImportSettled();
    });
  }
}

export function all(selector: string): HTMLElement[] {
  return [...document.querySelectorAll<HTMLElement>(selector)];
}

export function byText(text: string, selector = "button"): HTMLElement {
  const found = all(selector).find((el) => el.textContent?.trim() === text);
  if (!found) throw new Error(`no ${selector} reading "${text}"`);
  return found;
}

export function byLabel(label: string): HTMLElement {
  const found = document.querySelector<HTMLElement>(`[aria-label="${label}"]`);
  if (!found) throw new Error(`no element labelled "${label}"`);
  return found;
}

export function pageText(): string {
  return document.body.textContent ?? "";
}

export async function click(el: HTMLElement): Promise<void> {
  await act(async () => el.click());
  await settle();
}

/** Sets a field's value the way typing does, so the view's change handler runs. */
export async function typeInto(el: HTMLElement, value: string): Promise<void> {
  const field = el as HTMLInputElement | HTMLTextAreaElement;
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")!.set!;
  await act(async () => {
    setter.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await settle();
}

export async function press(el: HTMLElement, key: string): Promise<void> {
  await act(async () => {
    el.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  });
  await settle();
}

/** Runs a change from outside the view (a store, a native answer) and lets the view catch up. */
export async function run(change: () => unknown): Promise<void> {
  await act(async () => {
    change();
  });
  await settle();
}
