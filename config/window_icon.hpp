#pragma once
// The default window icon: 32 x 32 pixels, 4 bytes a pixel (red, green, blue, alpha),
// rows from top to bottom. Embedded at build time from tools/icons/window-icon.png.
#include <array>
#include <cstddef>

namespace quorvane {

inline constexpr int DEFAULT_WINDOW_ICON_SIZE = 32;
inline constexpr std::size_t DEFAULT_WINDOW_ICON_BYTES = 32 * 32 * 4;

extern const std::array<unsigned char, DEFAULT_WINDOW_ICON_BYTES> DEFAULT_WINDOW_ICON_RGBA;

}  // namespace quorvane
