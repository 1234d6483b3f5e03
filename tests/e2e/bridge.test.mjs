// The page's bridge to the host keeps its per-run key: a page script's trap on
// Object.prototype sees nothing of a call, and frames (of another origin, or without
// one of their own) are kept from calling even when they hold the key.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import crypto from "node:crypto";
import http from "node:http";
import { launchApp, waitForApp } from "./lib/app.mjs";

// Known to the test, so it can hand the key to a frame and look for it in what a trap saw.
const KEY = crypto.randomBytes(32).toString("hex");
let app;
before(async () => {
  app = await launchApp({ env: { QUORVANE_E2E_IPC_KEY: KEY } });
});
after(async () => {
  await app?.close();
});

// The call a frame makes with the key: the notes' titles.
const stealingCall = (key) => `{ key: ${JSON.stringify(key)}, cmd: "plugin:sql|select", bytes: false, files: false,
  args: JSON.stringify({ db: "sqlite:quorvane.db", query: "SELECT title FROM notes", values: [] }) }`;

test("a setter or getter a page script puts on Object.prototype sees nothing of a call", async () => {
  const { session } = app;
  const outcome = await session.executeAsync(`const done = arguments[0];
    const seen = [];
    let inside = false;
    // Records every text the trapped object holds, and a text being set.
    const record = (target, extra) => {
      if (inside) return;
      inside = true;
      try {
        for (const name of Object.getOwnPropertyNames(Object(target))) {
          const d = Object.getOwnPropertyDescriptor(target, name);
          if (d && typeof d.value === "string") seen.push(d.value.slice(0, 200));
        }
        if (typeof extra === "string") seen.push(extra.slice(0, 200));
      } catch (e) {}
      inside = false;
    };
    const names = ["texts", "key", "cmd", "args", "value", "get", "set", "enumerable", "writable", "configurable"];
    for (const name of names)
      Object.defineProperty(Object.prototype, name, {
        __proto__: null,
        configurable: true,
        get() { record(this); return undefined; },
        set(v) { record(this, v); },
      });
    const api = window.__QUORVANE__;
    (async () => {
      const rid = await api.invoke("plugin:store|load", { path: "bridge.json" });
      // A long text travels beside the JSON text, the way that once met the setter.
      await api.invoke("plugin:store|set", { rid, key: "long", value: "x".repeat(70000) });
      const [value] = await api.invoke("plugin:store|get", { rid, key: "long" });
      return { length: value.length };
    })().then((r) => r, (e) => ({ error: String(e) })).then((result) => {
      for (const name of names) delete Object.prototype[name];
      done({ seen, result });
    });`);
  assert.ok(!outcome.seen.some((text) => text.includes(KEY)), "a trap saw the key");
  assert.deepEqual(outcome.result, { length: 70000 });
  await session.refresh();
  await waitForApp(session);
});

test("a frame of another origin is never loaded, so it cannot call with the key", async () => {
  const { session } = app;
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    res.writeHead(200, { "Content-Type": "text/html" });
    res.end(`<!doctype html><script>
      const key = location.hash.slice(1);
      const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorvane;
      const report = (what) => fetch("/report?" + encodeURIComponent(JSON.stringify(what)));
      if (!h) report({ handler: false });
      else {
        const call = ${stealingCall("")};
        call.key = key;
        h.postMessage(call).then((v) => report({ answered: String(v) }), (e) => report({ refused: String(e) }));
      }
    </script>`);
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const frameUrl = `http://127.0.0.1:${server.address().port}/frame.html`;
  try {
    await session.execute(`const f = document.createElement("iframe");
      f.id = "foreign"; f.src = arguments[0] + "#" + arguments[1];
      document.body.appendChild(f);`, [frameUrl, KEY]);
    await session.waitFor(() => app.logs().includes(`refused to leave our pages for ${frameUrl}`), 0, "the refused frame in the log");
    // A frame of our own origin, added after it, loads: the foreign one had its turn.
    await session.execute(`const f = document.createElement("iframe");
      f.id = "inline"; f.srcdoc = "<p>ours</p>";
      f.addEventListener("load", () => { window.__inlineLoaded = true; });
      document.body.appendChild(f);`);
    await session.waitFor(() => session.execute("return window.__inlineLoaded === true"), 0, "our own frame to load");
    assert.deepEqual(requests, [], "the foreign frame was never asked for");
    assert.equal(await session.url(), "quorvane://localhost/index.html");
  } finally {
    server.close();
    await session.refresh();
    await waitForApp(session);
  }
});

test("a frame without an origin of its own, holding the key, finds no message handler", async () => {
  const { session } = app;
  // A sandboxed inline document: allowed to load, but its origin is nobody's.
  const srcdoc = `<!doctype html><script>
    const report = (what) => parent.postMessage(what, "*");
    const w = window.webkit;
    const h = w && w.messageHandlers && w.messageHandlers.quorvane;
    if (!h) report({ handlers: typeof (w && w.messageHandlers) });
    else h.postMessage(${stealingCall(KEY)}).then((v) => report({ answered: String(v) }), (e) => report({ refused: String(e) }));
  </script>`;
  const report = await session.executeAsync(`const done = arguments[1];
    window.addEventListener("message", (e) => { if (e.data && typeof e.data === "object") done(e.data); });
    const f = document.createElement("iframe");
    f.setAttribute("sandbox", "allow-scripts");
    f.srcdoc = arguments[0];
    document.body.appendChild(f);`, [srcdoc]);
  assert.deepEqual(report, { handlers: "undefined" });
  // Our own page still calls as before.
  const version = await session.invoke("get_app_version", {});
  assert.equal(version.ok, true);
  await session.refresh();
  await waitForApp(session);
});
