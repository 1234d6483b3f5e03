#pragma once
// Which addresses the link-opening facility hands to the desktop.
#include <cstddef>
#include <string_view>

namespace platform {

// Longer addresses are refused before the rule looks at them.
constexpr std::size_t kMaxOpenAddressBytes = 32768;

// True when `address` begins "mailto:", "tel:", "http://" or "https://", then a word
// character (ASCII letter, digit or "_"), then at least one more character that ends no line.
bool shell_open_allowed(std::string_view address);

}  // namespace platform
