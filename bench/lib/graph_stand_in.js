// Loaded before the page's own scripts when Chromium shows the page build: the native
// bridge the graph view needs, with no native side behind it. Selects are answered by the
// bench's server from the same database file the program opens; writes change nothing,
// and the settings store starts empty, as in a fresh home.
(() => {
  const select = async (args) => {
    const res = await fetch("/bench/select", { method: "POST", body: JSON.stringify(args) });
    if (!res.ok) throw await res.text();
    return res.json();
  };
  const callbacks = new Map();
  const listeners = [];
  let nextId = 1;
  const stores = new Map();

  const commands = {
    "plugin:sql|load": (args) => args.db,
    "plugin:sql|execute": () => [0, 0],
    "plugin:sql|select": select,
    "plugin:store|load": () => {
      const rid = nextId++;
      stores.set(rid, new Map());
      return rid;
    },
    "plugin:store|get": (args) => {
      const store = stores.get(args.rid);
      return store?.has(args.key) ? [store.get(args.key), true] : [null, false];
    },
    "plugin:store|set": (args) => void stores.get(args.rid)?.set(args.key, args.value),
    "plugin:store|save": () => null,
    "plugin:event|listen": (args) => {
      const id = nextId++;
      listeners.push({ id, event: String(args.event), handler: Number(args.handler) });
      return id;
    },
    "plugin:event|unlisten": (args) => {
      const at = listeners.findIndex((l) => l.id === args.eventId);
      if (at >= 0) listeners.splice(at, 1);
      return null;
    },
    "plugin:event|emit": (args) => {
      for (const l of listeners.filter((x) => x.event === args.event)) {
        callbacks.get(l.handler)?.({ event: args.event, id: l.id, payload: args.payload ?? null });
      }
      return null;
    },
    check_ollama: () => false,
  };

  window.__QUORVANE__ = {
    windowLabel: "main",
    invoke: async (cmd, args = {}) => {
      const command = commands[cmd];
      if (!command) throw `Command ${cmd} not found`;
      const answer = await command(args);
      return answer === undefined ? null : answer;
    },
    transformCallback: (cb) => {
      const id = nextId++;
      callbacks.set(id, cb);
      return id;
    },
    unregisterCallback: (id) => void callbacks.delete(id),
  };
})();
