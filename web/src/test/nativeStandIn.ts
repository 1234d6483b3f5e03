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
  handlers.set("plugin:sql|load", (args) => args.db);
  handlers.set("plugin:sql|execute", () => [1, 0]);
  handlers.set("plugin:sql|select", () => []);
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
    transformCallback: () => 1,
    unregisterCallback: () => {},
  };
  current = {
    calls,
    callsOf: (cmd) => calls.filter((c) => c.cmd === cmd),
    on: (cmd, handler) => handlers.set(cmd, handler),
    pending: () => inFlight,
  };
  return current;
}
