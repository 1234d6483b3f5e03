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

// Where a frame of our window may go: our pages, an empty or inline document (it takes our
// origin), and the blobs our pages made. Anything else would put another origin's script
// beside our bridge.
inline bool navigation_stays_ours(std::string_view uri, std::string_view origin) {
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  constexpr std::string_view blob = "blob:";
  if (uri.substr(0, blob.size()) == blob) {
    uri.remove_prefix(blob.size());
    return uri.size() > origin.size() && is_own_address(uri, origin);
  }
  return is_own_address(uri, origin);
}

}  // namespace platform
