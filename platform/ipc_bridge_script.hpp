#pragma once
#include <string>

namespace platform {

// The page API object `window.__QUORVANE__`, added to our own pages at
// document start. The key lives only in this script's closure.
std::string ipc_bridge_script(const std::string& key, const std::string& window_label,
                              const std::string& handler_name);

}  // namespace platform
