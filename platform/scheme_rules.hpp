#pragma once
// How a request under the application's own URI scheme is answered from the asset map.
// Plain C++: the web view side (scheme.cpp) only carries the answer.
#include <string>
#include <string_view>

#include "platform/assets.hpp"

namespace platform {

struct SchemeAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// `origin` is "<scheme>://localhost"; `uri` the request's full address.
SchemeAnswer answer_scheme_request(const AssetMap& assets, std::string_view uri, std::string_view origin);

// Media type of a file: by extension for ".svg", else by content signature,
// else by the extension of `path`.
std::string media_type_for(std::string_view path, std::string_view content);

// Percent-decoding; the result made well-formed UTF-8 (platform/text.hpp).
std::string percent_decode(std::string_view text);

}  // namespace platform
