// The real program against hostile input: store files it cannot read, arguments that are
// not JSON text, pictures that are no pictures, and an AI service that never answers.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { launchApp, makeHome } from "./lib/app.mjs";

const typo = '{"settings": {"theme": "dark",}, "mine": 1';
const deep = '{"graphPositions": ' + "[".repeat(100000) + "]".repeat(100000) + "}";

test("unreadable store files neither stop the start nor get lost; stale copies go", async () => {
  const dirs = makeHome();
  fs.mkdirSync(dirs.dataDir, { recursive: true });
  fs.writeFileSync(path.join(dirs.dataDir, "settings.json"), typo);
  fs.writeFileSync(path.join(dirs.dataDir, "graph.json"), deep);
  const stale = path.join(dirs.dataDir, ".settings.json.tmp-Ab12Cd");
  fs.writeFileSync(stale, "half a file");
  const app = await launchApp({ dirs });
  try {
    assert.equal(fs.existsSync(stale), false, "the stale copy of an interrupted write is gone");
    const rid = await app.session.invoke("plugin:store|load", { path: "graph.json" });
    assert.equal(typeof rid.value, "number");
    assert.deepEqual(await app.session.invoke("plugin:store|length", { rid: rid.value }), { ok: true, value: 0 });
  } finally {
    await app.close();
  }
  assert.equal(fs.readFileSync(path.join(dirs.dataDir, "settings.json.bad"), "utf8"), typo);
  assert.equal(fs.readFileSync(path.join(dirs.dataDir, "graph.json.bad"), "utf8"), deep);
  JSON.parse(fs.readFileSync(path.join(dirs.dataDir, "settings.json"), "utf8"));
  fs.rmSync(dirs.home, { recursive: true, force: true });
});

test("odd arguments and non-pictures are refused with the command's own texts", async () => {
  const dirs = makeHome();
  const app = await launchApp({ dirs });
  const { session } = app;
  try {
    const lone = await session.executeAsync(
      `const done = arguments[0];
       window.__QUORVANE__.invoke("plugin:sql|load", { db: "sqlite:" + String.fromCharCode(0xd800) })
         .then(() => done("answered"), (e) => done(String(e)));`,
    );
    assert.match(lone, /^invalid arguments: /);
    assert.match(lone, /surrogate/);

    const gif = path.join(dirs.home, "real.gif");
    fs.writeFileSync(gif, "GIF89a");
    const cases = [
      [gif + "\u0000.png", "Failed to read image: the path contains a NUL character"],
      ["/dev/zero", "Failed to read image: not a regular file"],
    ];
    for (const [p, error] of cases) {
      assert.deepEqual(await session.invoke("read_image_base64", { path: p }), { ok: false, error });
    }
    const nul = await session.invoke("query_ollama", { prompt: "p", endpoint: "http://127.0.0.1:9/a\u0000b", model: "m" });
    assert.deepEqual(nul, { ok: false, error: "OLLAMA_OFFLINE" });

    // A large picture is read off the main thread: a quick command overtakes it.
    const big = path.join(dirs.home, "big.png");
    fs.writeFileSync(big, Buffer.alloc(48 << 20, 7));
    const order = await session.executeAsync(
      `const [big, done] = arguments;
       const seen = [];
       const api = window.__QUORVANE__;
       Promise.all([
         api.invoke("read_image_base64", { path: big }).then((u) => seen.push("image " + u.length)),
         api.invoke("get_app_version").then(() => seen.push("version")),
       ]).then(() => done(seen), (e) => done(String(e)));`,
      [big],
    );
    assert.equal(order[0], "version");
    assert.match(order[1], /^image \d+$/);
  } finally {
    await app.close();
    fs.rmSync(dirs.home, { recursive: true, force: true });
  }
});

test("fifty hung AI calls hold up no other command", async () => {
  // Takes every request and never answers it.
  const held = [];
  const silent = http.createServer((req, res) => held.push(res));
  await new Promise((ok) => silent.listen(0, "127.0.0.1", ok));
  const endpoint = `http://127.0.0.1:${silent.address().port}`;
  const dirs = makeHome();
  const app = await launchApp({ dirs });
  const { session } = app;
  try {
    await session.execute(
      `const endpoint = arguments[0];
       window.__hung = { settled: 0 };
       for (let i = 0; i < 50; i++)
         window.__QUORVANE__.invoke(i % 2 ? "query_ollama" : "check_ollama", { prompt: "p", endpoint, model: "m" })
           .finally(() => window.__hung.settled++);`,
      [endpoint],
    );
    await session.waitFor(() => held.length === 50, 60000, "all fifty AI calls to reach the service at once");

    const db = await session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
    assert.equal(db.ok, true, JSON.stringify(db));
    const rid = await session.invoke("plugin:store|load", { path: "settings.json" });
    assert.equal(typeof rid.value, "number");
    assert.equal((await session.invoke("plugin:store|save", { rid: rid.value })).ok, true);
    const exported = await session.invoke("export_notes", { format: "json", notesJson: "[]" });
    assert.equal(exported.ok, true, JSON.stringify(exported));
    assert.deepEqual(await session.invoke("check_ollama", { endpoint: "http://127.0.0.1:9" }), { ok: true, value: false });
    assert.equal(await session.execute("return window.__hung.settled"), 0, "every AI call still waited meanwhile");
  } finally {
    for (const res of held) res.destroy();
    await app.close();
    await new Promise((ok) => silent.close(ok));
    fs.rmSync(dirs.home, { recursive: true, force: true });
  }
});
