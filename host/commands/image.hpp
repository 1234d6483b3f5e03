#pragma once
// Reading a picked picture as a data URL.
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace quorvane {

// "image/jpeg", "image/png", "image/gif", "image/webp" or "image/bmp", by the
// text after the path's last "." (directory separators are not looked at).
std::string mime_type_for_path(std::string_view path);

// "data:{mime};base64,{bytes}", or "Failed to read image: {} (os error {})".
platform::Result<std::string> read_image_base64(const std::string& path);

}  // namespace quorvane
