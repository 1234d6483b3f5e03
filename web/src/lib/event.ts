import { invoke, transformCallback, unregisterCallback } from "./ipc";

export interface NativeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => Promise<void>;

/** Listens to a native event from any source; the answer stops listening. */
export async function listen<T>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  const callbackId = transformCallback((payload) => handler(payload as NativeEvent<T>));
  const eventId = await invoke<number>("plugin:event|listen", {
    event,
    target: { kind: "Any" },
    handler: callbackId,
  });
  return async () => {
    unregisterCallback(callbackId);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}

/** Sends an event to every listener of it, the native side's included. */
export async function emit(event: string, payload: unknown = null): Promise<void> {
  await invoke("plugin:event|emit", { event, payload });
}
