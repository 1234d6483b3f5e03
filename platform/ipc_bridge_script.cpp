#include "platform/ipc_bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace platform {

std::string ipc_bridge_script(const std::string& key, const std::string& window_label, const PageNames& names) {
  static const char* body = R"JS(
  const post = window.webkit.messageHandlers[HANDLER].postMessage.bind(window.webkit.messageHandlers[HANDLER]);
  const callbacks = new Map();
  let nextCallback = 1;
  const settle = (reply) => {
    const answer = JSON.parse(reply);
    if (answer.ok) return answer.value;
    throw answer.error;
  };
  const api = {
    windowLabel: LABEL,
    webviewLabel: LABEL,
    invoke(cmd, args) {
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
      return post({ key: KEY, cmd: String(cmd), args: text === undefined ? "{}" : text, bytes }).then(settle);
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
                       ";" + body + "})();\n";
  return script;
}

std::string facility_page_script(const std::string& body, const PageNames& names) {
  return "(function (api) {\n  if (!api) return;\n" + body + "})(window[" + nlohmann::json(names.api_global).dump() +
         "]);\n";
}

}  // namespace platform
