// The program starts, serves its page, answers its commands and exits cleanly.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import http from "node:http";
import { launchApp, startProduct, closeWindowNamed, waitForWindow, makeHome, saveScreenshot, repoRoot, waitUntil } from "./lib/app.mjs";
import { queryDb } from "./lib/db.mjs";

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

test("the window shows the page under our own origin", async () => {
  const { session } = app;
  assert.equal(await session.url(), "quorvane://localhost/index.html");
  assert.equal(await session.title(), "Quorvane");
  const rect = await session.windowRect();
  assert.equal(rect.width, 1200);
  assert.equal(rect.height, 800);
  const page = await session.execute(`return {
      root: !!document.getElementById("root"),
      lang: document.documentElement.lang,
      uuid: typeof crypto.randomUUID,
      secure: window.isSecureContext }`);
  assert.deepEqual(page, { root: true, lang: "en", uuid: "function", secure: true });
  const shot = await saveScreenshot(session, "startup");
  assert.ok(fs.statSync(shot).size > 1000);
});

test("commands answer with their results and exact error texts", async () => {
  const { session } = app;
  const fixture = path.join(repoRoot, "tests/e2e/fixtures/pixel.gif");
  const cases = [
    ["get_app_version", {}, { ok: true, value: "1.0.0" }],
    ["get_app_version", { anything: 5 }, { ok: true, value: "1.0.0" }],
    ["no_such_command", {}, { ok: false, error: "Command no_such_command not found" }],
    ["READ_IMAGE_BASE64", { path: fixture }, { ok: false, error: "Command READ_IMAGE_BASE64 not found" }],
    ["plugin:fs|remove", { path: "/tmp" }, { ok: false, error: "Command plugin:fs|remove not allowed by ACL" }],
    ["plugin:shell|execute", {}, { ok: false, error: "Command plugin:shell|execute not allowed by ACL" }],
    ["plugin:window|set_size", {}, { ok: false, error: "Command plugin:window|set_size not allowed by ACL" }],
    ["read_image_base64", { path: fixture }, { ok: true, value: "data:image/gif;base64,R0lGODlhAQABAA==" }],
    [
      "read_image_base64",
      { path: 5 },
      { ok: false, error: "invalid args `path` for command `read_image_base64`: invalid type: integer `5`, expected a string" },
    ],
    [
      "read_image_base64",
      { path: "/no/such/file.png" },
      { ok: false, error: "Failed to read image: No such file or directory (os error 2)" },
    ],
    ["plugin:app|name", {}, { ok: true, value: "Quorvane" }],
  ];
  for (const [cmd, args, expected] of cases) {
    assert.deepEqual(await session.invoke(cmd, args), expected, cmd);
  }
});

test("a call without the per-run key is refused", async () => {
  const { session } = app;
  const answer = await session.executeAsync(`const done = arguments[0];
    const p = window.webkit.messageHandlers.quorvane.postMessage({ cmd: "get_app_version", args: "{}", key: "guess" });
    p.then((v) => done("answered " + v), () => done("refused"));
    setTimeout(() => done("no answer"), 1500);`);
  // The command never runs: no result comes back.
  assert.ok(!answer.includes("1.0.0"), answer);
  await session.waitFor(() => /refused call of get_app_version without the per-run key/.test(app.logs()), 0, "the refusal in the log");
});

test("page files are served from memory with their media types", async () => {
  const { session } = app;
  const answers = await session.executeAsync(`const done = arguments[0];
    const paths = ["/", "/index.html/", "/%69ndex.html", "/icon.svg?x=1#top", "/graph", "/assets/missing.js"];
    Promise.all(paths.map(async (p) => {
      const r = await fetch(p);
      const body = await r.text();
      return [p, r.status, r.headers.get("content-type"), r.headers.get("access-control-allow-origin"),
              r.headers.get("content-security-policy"), body.startsWith("<!doctype html>") ? "page" : body.slice(0, 4)];
    })).then(done, (e) => done(String(e)));`);
  const origin = "quorvane://localhost";
  assert.deepEqual(answers, [
    ["/", 200, "text/html", origin, null, "page"],
    ["/index.html/", 200, "text/html", origin, null, "page"],
    ["/%69ndex.html", 200, "text/html", origin, null, "page"],
    ["/icon.svg?x=1#top", 200, "image/svg+xml", origin, null, "<svg"],
    ["/graph", 200, "text/html", origin, null, "page"],
    ["/assets/missing.js", 200, "text/html", origin, null, "page"],
  ]);
  const scripts = await session.execute(`return [...document.querySelectorAll("script[type=module]")].map((s) => s.src)`);
  assert.ok(scripts.length >= 1);
});

test("the window never leaves our origin: a page of another origin is not even asked for", async () => {
  const { session } = app;
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    res.writeHead(200, { "Content-Type": "text/html" });
    res.end("<!doctype html><title>elsewhere</title><p>elsewhere</p>");
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const elsewhere = `http://127.0.0.1:${server.address().port}/`;
  try {
    await session.execute("window.__stayed = true; location.href = arguments[0];", [elsewhere]);
    await session.waitFor(() => app.logs().includes(`refused to leave our pages for ${elsewhere}`), 0, "the refusal in the log");
    assert.equal(await session.url(), "quorvane://localhost/index.html");
    assert.equal(await session.execute("return window.__stayed === true && typeof window.__QUORVANE__"), "object");
    assert.equal(await session.title(), "Quorvane");
    assert.deepEqual(requests, []);
  } finally {
    server.close();
  }
});

test("the product exits 0 when its window closes", async () => {
  // The driven window goes first: the window to close is found by its title.
  await app.close();
  const dirs = makeHome();
  const run = startProduct({ dirs });
  await waitForWindow("Quorvane");
  // Closed once the page has run its start-up (it stores the welcome note), not half-way through.
  await waitUntil(() => fs.existsSync(dirs.dbPath) && queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 0, "the welcome note");
  await closeWindowNamed("Quorvane");
  const { code, signal } = await run.exit;
  assert.equal(signal, null, run.stderr());
  assert.equal(code, 0, run.stderr());
});

test("without a session bus the tray is left out with one line, and nothing tries to start a bus", async () => {
  const dirs = makeHome();
  // An empty runtime folder holds no bus socket.
  const runtime = path.join(dirs.home, "runtime");
  fs.mkdirSync(runtime, { mode: 0o700 });
  const run = startProduct({ dirs, env: { DBUS_SESSION_BUS_ADDRESS: "", XDG_RUNTIME_DIR: runtime } });
  let code;
  try {
    await waitForWindow("Quorvane");
    await waitUntil(() => run.stderr().includes("No session bus: running without a tray icon"), 0, "the line that the tray is left out");
    await closeWindowNamed("Quorvane");
    ({ code } = await run.exit);
  } finally {
    // A product left open would keep the file's process waiting.
    if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill();
  }
  assert.equal(code, 0, run.stderr());
  const lines = run.stderr().split("\n");
  assert.equal(lines.filter((l) => l === "No session bus: running without a tray icon").length, 1, run.stderr());
  assert.doesNotMatch(run.stderr(), /dbus-launch|unable to get (the )?session bus/i);
});
