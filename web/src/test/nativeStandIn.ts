// A stand-in for the native side's injected bridge: records every command and answers from handlers.
export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

export type Handler = (args: Record<string, unknown>) => unknown;

export interface NativeStandIn {
  calls: RecordedCall[];
  /** Calls of one command, in order. */
  callsOf(cmd: string): RecordedCall[];
  /** Answers the command with the handler's value; a thrown value rejects the call with it. */
  on(cmd: string, handler: Handler): void;
  /** How many calls have not been answered yet. */
  pending(): number;
  /** Delivers a native event to the page's listeners of it, as the event facility does. */
  emitToPage(event: string, payload?: unknown): void;
}

let current: NativeStandIn | null = null;

/** The stand-in the running test installed last, if any. */
export function currentStandIn(): NativeStandIn | null {
  return current;
}

export function installNativeStandIn(): NativeStandIn {
  const calls: RecordedCall[] = [];
  const handlers = new Map<string, Handler>();
  let inFlight = 0;
  const callbacks = new Map<number, (payload: unknown) => void>();
  const listeners: { id: number; event: string; handler: number }[] = [];
  let nextId = 1;
  handlers.set("plugin:sql|load", (args) => args.db);
  handlers.set("plugin:sql|execute", () => [1, 0]);
  handlers.set("plugin:sql|select", () => []);
  handlers.set("plugin:event|listen", (args) => {
    const id = nextId++;
    listeners.push({ id, event: String(args.event), handler: Number(args.handler) });
    return id;
  });
  handlers.set("plugin:event|unlisten", (args) => {
    const at = listeners.findIndex((l) => l.id === args.eventId);
    if (at >= 0) listeners.splice(at, 1);
    return null;
  });
  handlers.set("plugin:event|emit", () => null);
  const invoke = async (cmd: string, args: Record<string, unknown>) => {
    calls.push({ cmd, args });
    const handler = handlers.get(cmd);
    if (!handler) throw `Command ${cmd} not found`;
    inFlight++;
    let answer: unknown;
    try {
      answer = await handler(args);
    } finally {
      inFlight--;
    }
    // A tagged select names its rows by their text, as the facility names an answer it keeps.
    if (cmd !== "plugin:sql|select" || typeof args.keptTag !== "string") return answer;
    const tag = JSON.stringify(answer);
    return args.keptTag === tag ? { tag } : { tag, rows: answer };
  };
  window.__QUORVANE__ = {
    windowLabel: "main",
    invoke,
    transformCallback: (cb) => {
      const id = nextId++;
      callbacks.set(id, cb);
      return id;
    },
    unregisterCallback: (id) => void callbacks.delete(id),
  };
  current = {
    calls,
    callsOf: (cmd) => calls.filter((c) => c.cmd === cmd),
    on: (cmd, handler) => handlers.set(cmd, handler),
    pending: () => inFlight,
    emitToPage: (event, payload = null) => {
      for (const l of listeners.filter((x) => x.event === event)) callbacks.get(l.handler)?.({ event, id: l.id, payload });
    },
  };
  return current;
}
