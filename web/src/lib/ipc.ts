// The page's one road to the native side. The native side injects
// `window.__QUORVANE__` into our own pages before any page script runs.

export type EventCallback = (payload: unknown) => void;

interface NativeBridge {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  transformCallback(cb: EventCallback, once?: boolean): number;
  unregisterCallback(id: number): void;
  windowLabel: string;
}

declare global {
  interface Window {
    __QUORVANE__?: NativeBridge;
  }
}

function bridge(): NativeBridge {
  const b = window.__QUORVANE__;
  if (!b) throw new Error("native bridge not available");
  return b;
}

/** Calls a command by name with one argument object. Rejects with the error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(cmd, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}

/** Registers a page callback that the native side can run by id (events). */
export function transformCallback(cb: EventCallback, once = false): number {
  return bridge().transformCallback(cb, once);
}

export function unregisterCallback(id: number): void {
  window.__QUORVANE__?.unregisterCallback(id);
}
