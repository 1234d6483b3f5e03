// Small helpers for the views' tests: mount into the document, click, type, find by text.
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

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

/** Lets pending promise work finish (works with real and fake timers alike). */
export async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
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
