#include "platform/ipc_bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace platform {

std::string ipc_bridge_script(const std::string& key, const std::string& window_label, const PageNames& names) {
  static const char* body = R"JS(
  const post = window.webkit.messageHandlers[HANDLER].postMessage.bind(window.webkit.messageHandlers[HANDLER]);
  // Taken now, before any page script runs: the page may change the built-ins later.
  const { create, defineProperty, entries } = Object;
  const { parse, stringify } = JSON;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const toText = String;
  // Every object that carries the key or the page's texts is made without a prototype and
  // filled by definition (a literal, or a descriptor without a prototype): a setter or getter
  // the page put on Object.prototype is never reached, so it never sees what they hold.
  const field = (object, name, value) =>
    defineProperty(object, name, { __proto__: null, value, enumerable: true, writable: true, configurable: true });
  const callbacks = new Map();
  let nextCallback = 1;
  // An answer is its JSON text; a refusal is its text as a JSON string after a "!".
  const settle = (reply) => {
    if (reply.charCodeAt(0) === 33) throw parse(reply.slice(1));
    return parse(reply);
  };
  // The web process may offer a taker of large answers: the host then replies with the
  // answer's number and the text comes beside the reply. Kept here, off the window.
  const take = typeof window[TAKER] === "function" ? window[TAKER] : null;
  delete window[TAKER];
  // With parts, the answer comes read, its list empty: the list is the answer or its "rows".
  const joined = (answer, parts) => {
    const list = isArray(answer) ? answer : answer.rows;
    for (const part of parts) for (const item of part) list.push(item);
    return answer;
  };
  const answer = (reply) =>
    typeof reply === "number"
      ? new Promise((resolve) => take(reply, (value, parts) => resolve({ value, parts }))).then(({ value, parts }) =>
          parts ? joined(value, parts) : settle(value))
      : settle(reply);
  const LONG_TEXT = 65536;
  const send = (cmd, args) => {
    let bytes = false;
    let payload = args === undefined ? {} : args;
    if (payload instanceof ArrayBuffer || isView(payload)) {
      bytes = true;
      const view = payload instanceof ArrayBuffer ? new Uint8Array(payload)
        : new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
      payload = Array.from(view);
    }
    // Long text members travel beside the JSON text, not escaped inside it.
    let texts;
    if (!bytes && payload !== null && typeof payload === "object" && !isArray(payload)) {
      const members = entries(payload);
      for (const [name, value] of members)
        if (typeof value === "string" && value.length >= LONG_TEXT) field((texts ??= create(null)), name, value);
      if (texts) {
        const rest = create(null);
        for (const [name, value] of members) if (!(name in texts)) field(rest, name, value);
        payload = rest;
      }
    }
    let text;
    try {
      text = stringify(payload);
    } catch (e) {
      return Promise.reject(toText(e));
    }
    const message = { __proto__: null, key: KEY, cmd: toText(cmd), args: text === undefined ? "{}" : text, bytes,
                      files: !!take };
    if (texts) field(message, "texts", texts);
    return post(message).then(answer);
  };
  const api = {
    windowLabel: LABEL,
    webviewLabel: LABEL,
    invoke(cmd, args) {
      return send(cmd, args);
    },
    transformCallback(cb, once) {
      const id = nextCallback++;
      callbacks.set(id, { cb, once: !!once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    runCallback(id, payload) {
      const entry = callbacks.get(id);
      if (!entry) return;
      if (entry.once) callbacks.delete(id);
      entry.cb(payload);
    },
  };
  Object.defineProperty(window, GLOBAL, { value: Object.freeze(api), writable: false, configurable: false });
)JS";
  using nlohmann::json;
  std::string script = std::string("(() => {\n  const KEY = ") + json(key).dump() +
                       ";\n  const LABEL = " + json(window_label).dump() + ";\n  const HANDLER = " +
                       json(names.message_handler).dump() + ";\n  const GLOBAL = " + json(names.api_global).dump() +
                       ";\n  const TAKER = " + json(names.answer_taker()).dump() + ";" + body + "})();\n";
  return script;
}

std::string facility_page_script(const std::string& body, const PageNames& names) {
  return "(function (api) {\n  if (!api) return;\n" + body + "})(window[" + nlohmann::json(names.api_global).dump() +
         "]);\n";
}

}  // namespace platform
