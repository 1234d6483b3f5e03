#pragma once
// Reading a picked picture as a data URL.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace quorvane {

// "image/jpeg", "image/png", "image/gif", "image/webp" or "image/bmp", by the
// text after the path's last "." (directory separators are not looked at).
std::string mime_type_for_path(std::string_view path);

inline constexpr std::size_t kMaxImageBytes = 64u << 20;

// "data:{mime};base64,{bytes}", or "Failed to read image: " and the reason: the
// system's error, a path with a NUL, not a regular file, or over kMaxImageBytes.
platform::Result<std::string> read_image_base64(const std::string& path);

}  // namespace quorvane
