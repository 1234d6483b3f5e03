// A small W3C WebDriver client over fetch: enough to drive our window.
import { WAIT_FLOOR_MS, waitUntil } from "./wait.mjs";

export { WAIT_FLOOR_MS };
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {}

// The driver answers this when an element it found went away before it could name it (a closing
// dialog, a list drawn anew): the search is asked again.
const STALE = /stale element reference/;

/** Wraps an element id from find() so a script receives it as the DOM element. */
export const elementArg = (id) => ({ [ELEMENT]: id });

function elementOf(value) {
  const id = value?.[ELEMENT];
  if (!id) throw new WebDriverError("the driver answered no element reference");
  return id;
}

async function call(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body ? { "Content-Type": "application/json" } : undefined,
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) throw new WebDriverError(`${method} ${path}: ${json?.value?.error} ${json?.value?.message ?? ""}`);
  return json.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.prefix = `/session/${id}`;
  }

  static async create(base, capabilities) {
    const value = await call(base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    return new Session(base, value.sessionId);
  }

  cmd(method, path, body) {
    return call(this.base, method, this.prefix + path, body);
  }

  url() { return this.cmd("GET", "/url"); }
  title() { return this.cmd("GET", "/title"); }
  refresh() { return this.cmd("POST", "/refresh", {}); }
  windowRect() { return this.cmd("GET", "/window/rect"); }
  setWindowRect(rect) { return this.cmd("POST", "/window/rect", rect); }
  closeWindow() { return this.cmd("DELETE", "/window"); }
  end() { return call(this.base, "DELETE", this.prefix); }

  execute(script, args = []) { return this.cmd("POST", "/execute/sync", { script, args }); }
  // The script's last argument is the callback that finishes it.
  executeAsync(script, args = []) { return this.cmd("POST", "/execute/async", { script, args }); }

  // Calls a command through the page's own binding; answers {ok, value} or {ok:false, error}.
  invoke(cmd, args = {}) {
    return this.executeAsync(
      `const [cmd, args, done] = arguments;
       window.__QUORVANE__.invoke(cmd, args).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error: typeof error === "string" ? error : String(error) }));`,
      [cmd, args],
    );
  }

  // Finds one element, waiting for it to appear (a busy page may draw it a while after the step
  // that brings it); `{ wait: false }` answers at once.
  async find(css, options) {
    return this.findOne({ using: "css selector", value: css }, options);
  }
  async findOne(locator, { wait = true } = {}) {
    const end = Date.now() + WAIT_FLOOR_MS;
    for (;;) {
      try {
        return elementOf(await this.cmd("POST", "/element", locator));
      } catch (e) {
        if (!(STALE.test(e.message) || (wait && /no such element/.test(e.message))) || Date.now() > end) throw e;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  async findAll(css) {
    const end = Date.now() + WAIT_FLOOR_MS;
    for (;;) {
      try {
        const v = await this.cmd("POST", "/elements", { using: "css selector", value: css });
        return v.map(elementOf);
      } catch (e) {
        if (!STALE.test(e.message) || Date.now() > end) throw e;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  // Finds an element whose visible text contains `text` (XPath).
  async findByText(text, tag = "*", options) {
    const literal = text.includes('"') ? `'${text}'` : `"${text}"`;
    const xpath = `//${tag}[contains(normalize-space(.), ${literal})][not(.//${tag}[contains(normalize-space(.), ${literal})])]`;
    return this.findOne({ using: "xpath", value: xpath }, options);
  }
  // Runs a script that answers a DOM element or null; answers the element's id or null.
  async elementFrom(script, args = []) {
    const value = await this.execute(script, args);
    return value ? elementOf(value) : null;
  }
  click(el) { return this.cmd("POST", `/element/${el}/click`, {}); }
  text(el) { return this.cmd("GET", `/element/${el}/text`); }
  attribute(el, name) { return this.cmd("GET", `/element/${el}/attribute/${name}`); }
  type(el, text) { return this.cmd("POST", `/element/${el}/value`, { text }); }
  keys(actionsKeys) {
    return this.cmd("POST", "/actions", {
      actions: [{ type: "key", id: "keyboard", actions: actionsKeys }],
    });
  }
  releaseActions() { return this.cmd("DELETE", "/actions"); }

  // Drawn without compositing, the view presents a frame only when something on it changes,
  // and the driver's screenshot waits for the next one: one near-transparent corner pixel
  // keeps changing until the screenshot is in.
  async screenshot() {
    await this.execute(`if (!window.__shotTick) {
      const dot = document.createElement("div");
      dot.setAttribute("aria-hidden", "true");
      dot.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
      document.documentElement.appendChild(dot);
      let odd = false;
      const tick = () => { odd = !odd; dot.style.background = odd ? "rgba(0,0,0,0.01)" : "rgba(0,0,0,0.02)"; window.__shotTick = requestAnimationFrame(tick); };
      window.__shotDot = dot;
      tick();
    }`);
    try {
      return Buffer.from(await this.cmd("GET", "/screenshot"), "base64");
    } finally {
      await this.execute(`cancelAnimationFrame(window.__shotTick); window.__shotDot?.remove(); window.__shotTick = window.__shotDot = undefined;`).catch(() => {});
    }
  }

  // Polls `fn` until it returns a truthy value or `ms` (at least WAIT_FLOOR_MS) pass.
  waitFor(fn, ms = WAIT_FLOOR_MS, what = "condition") {
    return waitUntil(fn, ms, what);
  }
}
