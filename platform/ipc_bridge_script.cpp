#include "platform/ipc_bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace platform {

std::string ipc_bridge_script(const std::string& key, const std::string& window_label,
                              const std::string& handler_name) {
  static const char* body = R"JS(
  const post = window.webkit.messageHandlers[HANDLER].postMessage.bind(window.webkit.messageHandlers[HANDLER]);
  const callbacks = new Map();
  let nextCallback = 1;
  const settle = (reply) => {
    const answer = JSON.parse(reply);
    if (answer.ok) return answer.value;
    throw answer.error;
  };
  // A success as the value's own JSON text, left unparsed: a caller can compare it first.
  const OK_HEAD = '{"ok":true,"value":';
  const settleText = (reply) => reply.startsWith(OK_HEAD) ? reply.slice(OK_HEAD.length, -1) : JSON.stringify(settle(reply));
  const send = (cmd, args, then) => {
    let bytes = false;
    let payload = args === undefined ? {} : args;
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
      bytes = true;
      const view = payload instanceof ArrayBuffer ? new Uint8Array(payload)
        : new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
      payload = Array.from(view);
    }
    let text;
    try {
      text = JSON.stringify(payload);
    } catch (e) {
      return Promise.reject(String(e));
    }
    return post({ key: KEY, cmd: String(cmd), args: text === undefined ? "{}" : text, bytes }).then(then);
  };
  const api = {
    windowLabel: LABEL,
    webviewLabel: LABEL,
    invoke(cmd, args) {
      return send(cmd, args, settle);
    },
    invokeText(cmd, args) {
      return send(cmd, args, settleText);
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
  Object.defineProperty(window, "__QUORVANE__", { value: Object.freeze(api), writable: false, configurable: false });
)JS";
  using nlohmann::json;
  std::string script = std::string("(() => {\n  const KEY = ") + json(key).dump() +
                       ";\n  const LABEL = " + json(window_label).dump() + ";\n  const HANDLER = " +
                       json(handler_name).dump() + ";" + body + "})();\n";
  return script;
}

}  // namespace platform
