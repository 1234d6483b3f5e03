#pragma once
// Shortcut texts such as "CommandOrControl+Shift+K", read into modifiers and a key.
#include <string>

#include "platform/result.hpp"

namespace platform {

struct Accelerator {
  bool control = false, shift = false, alt = false, super = false;
  std::string key;  // the X key name: "k", "F5", "space", "Return", ...
  // One spelling per combination, so "Ctrl+K" and "control+k" are the same shortcut.
  std::string canonical() const;
  bool operator==(const Accelerator&) const = default;
};

// Error: "invalid shortcut {text}: {why}".
Result<Accelerator> parse_accelerator(const std::string& text);

}  // namespace platform
