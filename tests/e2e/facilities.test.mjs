// The facilities as the page reaches them: SQL and the key-value store on real
// files, the file-system facility's empty scope, and links to the desktop.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchApp, makeHome } from "./lib/app.mjs";
import { execDb, queryDb } from "./lib/db.mjs";
import { waitShown, waitStill } from "./lib/ui.mjs";
import { elementArg } from "./lib/webdriver.mjs";
import { xClick } from "./lib/xpointer.mjs";

test("a page script's rows and store keys are on disk after the window closes", async () => {
  const app = await launchApp();
  const { session, dirs } = app;
  try {
    const opened = await session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
    assert.deepEqual(opened, { ok: true, value: "sqlite:quorvane.db" });
    const inserted = await session.invoke("plugin:sql|execute", {
      db: "sqlite:quorvane.db",
      query: "INSERT INTO todos (id, text, done, created_at) VALUES ($1, $2, $3, $4)",
      values: ["t-1", "water the plants", 0, "2026-12-16T08:00:00.000Z"],
    });
    assert.equal(inserted.ok, true);
    assert.equal(inserted.value[0], 1);
    const rows = await session.invoke("plugin:sql|select", {
      db: "sqlite:quorvane.db",
      query: "SELECT id, text, done, note_id FROM todos WHERE id = $1",
      values: ["t-1"],
    });
    assert.deepEqual(rows, { ok: true, value: [{ id: "t-1", text: "water the plants", done: 0, note_id: "" }] });
    const bad = await session.invoke("plugin:sql|select", { db: "sqlite:other.db", query: "SELECT 1", values: [] });
    assert.deepEqual(bad, { ok: false, error: "database sqlite:other.db not loaded" });
    const url = await session.invoke("plugin:sql|load", { db: "postgres:quorvane.db" });
    assert.deepEqual(url, { ok: false, error: "invalid connection url: postgres:quorvane.db" });

    const rid = await session.invoke("plugin:store|load", { path: "e2e.json" });
    assert.equal(typeof rid.value, "number");
    const again = await session.invoke("plugin:store|load", { path: "e2e.json" });
    assert.equal(again.value, rid.value, "one store per file and run");
    await session.invoke("plugin:store|set", { rid: rid.value, key: "b", value: { z: 1, a: [true, "x"], m: {} } });
    await session.invoke("plugin:store|set", { rid: rid.value, key: "a", value: 2 });
    assert.deepEqual(await session.invoke("plugin:store|get", { rid: rid.value, key: "a" }), { ok: true, value: [2, true] });
    assert.deepEqual(await session.invoke("plugin:store|get", { rid: rid.value, key: "q" }), { ok: true, value: [null, false] });
    assert.equal((await session.invoke("plugin:store|save", { rid: rid.value })).ok, true);
    await session.invoke("plugin:store|set", { rid: rid.value, key: "c", value: "written at exit" });
  } finally {
    await app.close();
  }
  assert.deepEqual(queryDb(dirs.dbPath, "SELECT id, text FROM todos"), [{ id: "t-1", text: "water the plants" }]);
  const versions = queryDb(dirs.dbPath, "SELECT version FROM _schema_migrations ORDER BY version").map((r) => r.version);
  assert.deepEqual(versions, [1, 2, 3, 4]);
  // Two-space layout, nested keys sorted by bytes, empty objects on one line, no final line feed.
  const text = fs.readFileSync(path.join(dirs.dataDir, "e2e.json"), "utf8");
  assert.equal(
    text,
    '{\n  "a": 2,\n  "b": {\n    "a": [\n      true,\n      "x"\n    ],\n    "m": {},\n    "z": 1\n  },\n  "c": "written at exit"\n}',
  );
});

test("long argument texts and large answers cross the bridge whole, and a select sees another program's write", async () => {
  const app = await launchApp();
  const { session, dirs } = app;
  try {
    await session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
    const words = "plain words, \u00e9t\u00e9 \u20ac \u{1F600} \"quoted\" \\ back\n";
    const long = words.repeat(Math.ceil(200000 / words.length));
    // The statement text itself is long enough to travel beside the arguments.
    const query = `SELECT '${long.replaceAll("'", "''")}' AS t, $1 AS v`;
    const echoed = await session.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", query, values: [long] });
    assert.equal(echoed.ok, true, echoed.error);
    assert.equal(echoed.value[0].t, long);
    assert.equal(echoed.value[0].v, long);

    const many = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) SELECT i, 'r\u00e9sum\u00e9 ' || i AS t FROM todos RIGHT JOIN n ON 0 ORDER BY i";
    const rows = await session.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", query: many, values: [] });
    assert.equal(rows.ok, true, rows.error);
    assert.equal(rows.value.length, 5000);
    assert.deepEqual(rows.value[4999], { i: 5000, t: "r\u00e9sum\u00e9 5000" });

    const count = { db: "sqlite:quorvane.db", query: "SELECT id FROM todos ORDER BY id", values: [] };
    const before = await session.invoke("plugin:sql|select", count);
    assert.deepEqual(await session.invoke("plugin:sql|select", count), before);
    execDb(dirs.dbPath, "INSERT INTO todos (id, text, done, created_at) VALUES ('zz-other', 'from elsewhere', 0, '2026-12-16T08:00:00.000Z')");
    const after = await session.invoke("plugin:sql|select", count);
    assert.deepEqual(after.value.map((r) => r.id), [...before.value.map((r) => r.id), "zz-other"]);
  } finally {
    await app.close();
  }
});

test("answers of megabytes reach each of several callers at once whole and in order, with the characters they hold", async () => {
  const app = await launchApp();
  try {
    await app.session.invoke("plugin:sql|load", { db: "sqlite:quorvane.db" });
    // Selects in flight together, each answer over a megabyte and each of its own rows; the
    // long ones (over ten megabytes) are read by the page in parts while the host reads on.
    const cases = [[6000, "a", 200, false], [6000, "b", 2000, false], [9000, "c", 200, false], [5500, "d", 2000, true]];
    const got = await app.session.executeAsync(`const [cases, done] = arguments;
      const rows = (n, tag, width) => "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
        ") SELECT i, '" + tag + " \u00e9t\u00e9 \u20ac \u{1F600} \\"q\\" ' || i || printf('%.' || " + width + " || 'c', 'x') AS t FROM n";
      const ask = ([n, tag, width, kept]) => {
        const args = { db: "sqlite:quorvane.db", query: rows(n, tag, width), values: [] };
        if (!kept) return window.__QUORVANE__.invoke("plugin:sql|select", args);
        // As a reload asks: the rows come inside {"tag","rows"}.
        return window.__QUORVANE__.invoke("plugin:sql|select", { ...args, keptTag: "" })
          .then((answer) => (typeof answer.tag === "string" ? answer.rows : { notTagged: answer }));
      };
      Promise.all(cases.map(ask)).then(
        (all) => done(all.map((r) => ({ n: r.length, first: r[0], last: r[r.length - 1], size: JSON.stringify(r).length,
                                        inOrder: r.every((row, k) => row.i === k + 1) }))),
        (e) => done({ error: String(e) }));`, [cases]);
    assert.ok(Array.isArray(got), JSON.stringify(got));
    for (const [i, [n, tag, width]] of cases.entries()) {
      const tail = "x".repeat(width);
      assert.equal(got[i].n, n);
      assert.ok(got[i].size > 1 << 20, `answer ${tag} is ${got[i].size} characters`);
      assert.ok(got[i].inOrder, `answer ${tag} has its rows in order`);
      assert.deepEqual(got[i].first, { i: 1, t: `${tag} \u00e9t\u00e9 \u20ac \u{1F600} "q" 1${tail}` });
      assert.deepEqual(got[i].last, { i: n, t: `${tag} \u00e9t\u00e9 \u20ac \u{1F600} "q" ${n}${tail}` });
    }
    assert.ok(got[1].size > 10 << 20 && got[3].size > 10 << 20, "two answers are long enough to come in parts");

    // A statement that fails after ten megabytes of rows fails the call with its error.
    const failing = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) " +
      "SELECT i, CASE WHEN i < 5000 THEN printf('%.2000c', 'x') ELSE json('not json') END AS t FROM n";
    const refused = await app.session.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", query: failing, values: [] });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /malformed JSON/);
  } finally {
    await app.close();
  }
});

test("the file-system facility refuses every path it is asked for", async () => {
  const app = await launchApp();
  try {
    for (const cmd of ["read_file", "read_text_file", "exists", "mkdir", "read_dir", "write_file"]) {
      const answer = await app.session.invoke(`plugin:fs|${cmd}`, { path: "/etc/hostname" });
      assert.equal(answer.ok, false, cmd);
      assert.doesNotMatch(answer.error, /not allowed by ACL/, cmd);
    }
    assert.deepEqual(await app.session.invoke("plugin:fs|read_file", { path: "/etc/hostname" }), {
      ok: false,
      error: "forbidden path: /etc/hostname",
    });
  } finally {
    await app.close();
  }
});

test("a link opening in a new window reaches the desktop's default handler", async () => {
  const dirs = makeHome();
  const xdgData = path.join(dirs.home, "xdg-data");
  const xdgConfig = path.join(dirs.home, "xdg-config");
  const record = path.join(dirs.home, "opened.txt");
  fs.mkdirSync(path.join(xdgData, "applications"), { recursive: true });
  fs.mkdirSync(xdgConfig, { recursive: true });
  const script = path.join(dirs.home, "record.sh");
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`, { mode: 0o755 });
  fs.writeFileSync(
    path.join(xdgData, "applications", "recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n`,
  );
  fs.writeFileSync(
    path.join(xdgConfig, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/https=recorder.desktop\nx-scheme-handler/http=recorder.desktop\n",
  );
  const app = await launchApp({
    dirs,
    env: { XDG_DATA_HOME: xdgData, XDG_CONFIG_HOME: xdgConfig, DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent" },
  });
  try {
    const { session } = app;
    await session.execute(`
      for (const [id, href, target] of [["ext", "https://example.org/download", "_blank"],
                                        ["same", "https://example.org/same", ""],
                                        ["odd", "ftp://example.org/x", "_blank"]]) {
        const a = document.createElement("a");
        a.id = id; a.href = href; a.target = target;
        a.innerHTML = "<span>" + id + "</span>";
        a.style.cssText = "position:fixed;top:" + (10 + 30 * document.querySelectorAll("a[id]").length) + "px;left:10px;z-index:99999;background:#fff";
        a.addEventListener("click", (e) => { window.__defaultPrevented = (window.__defaultPrevented || []).concat([id + ":" + e.defaultPrevented]); });
        document.body.appendChild(a);
      }`);
    // The click lands on the link's child: the interceptor walks up to the link.
    await session.click(await session.find("#ext span"));
    await session.waitFor(() => fs.existsSync(record) && fs.readFileSync(record, "utf8").trim(), 10000, "the handler to run");
    assert.equal(fs.readFileSync(record, "utf8"), "https://example.org/download\n");
    const refused = await session.invoke("plugin:shell|open", { path: "file:///etc/passwd" });
    assert.equal(refused.ok, false);

    // Long links are answered with their length, and the program goes on answering.
    for (const size of [100 * 1000, 1000 * 1000]) {
      const long = await session.execute(
        `return window.__QUORVANE__.invoke("plugin:shell|open", { path: "https://example.org/" + "a".repeat(${size - 20}) })
           .then((v) => ({ ok: true, v }), (e) => ({ ok: false, e: String(e) }))`,
      );
      assert.deepEqual(long, { ok: false, e: `address too long to be opened: ${size} bytes, at most 32768` });
    }
    // Clicked, as a note's link would be: the page's catch takes the refusal.
    await session.execute(`
      const a = document.createElement("a");
      a.id = "long"; a.target = "_blank"; a.textContent = "long";
      a.href = "https://example.org/" + "b".repeat(1000 * 1000);
      a.style.cssText = "position:fixed;top:200px;left:10px;z-index:99999;background:#fff";
      document.body.appendChild(a);`);
    await session.click(await session.find("#long"));
    const alive = await session.invoke("plugin:sql|select", { db: "sqlite:quorvane.db", query: "SELECT 1 AS one", values: [] });
    assert.deepEqual(alive, { ok: true, value: [{ one: 1 }] });
    assert.equal(fs.readFileSync(record, "utf8"), "https://example.org/download\n", "no long link reached the handler");

    // A link inside a dialog, whose panel stops clicks on their way up, clicked with the real pointer.
    await session.click(await session.find('[data-testid="open-settings"]'));
    await waitShown(session, '[role="dialog"][aria-label="Settings"]');
    const link = await session.findByText("Download Ollama →", "a");
    await session.execute("arguments[0].scrollIntoView({ block: 'center' }); arguments[0].id = 'download-link'", [elementArg(link)]);
    await waitStill(session);
    await xClick(session, "#download-link");
    await session.waitFor(() => fs.readFileSync(record, "utf8").includes("ollama"), 10000, "the dialog's link to reach the handler");
    assert.equal(fs.readFileSync(record, "utf8"), "https://example.org/download\nhttps://ollama.com/download\n");
  } finally {
    await app.close();
  }
});
