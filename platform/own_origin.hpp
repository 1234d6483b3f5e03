#pragma once
// Which addresses are our own pages. Header-only: the web-process module, which links
// nothing of the platform, asks the same question as the host.
#include <string_view>

namespace platform {

// True for `origin` itself ("<scheme>://localhost") and every address below it.
inline bool is_own_address(std::string_view uri, std::string_view origin) {
  if (uri.substr(0, origin.size()) != origin) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

}  // namespace platform
