#pragma once
// Which addresses the link-opening facility hands to the desktop.
#include <string>

namespace platform {

// True when `address` matches "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+".
bool shell_open_allowed(const std::string& address);

}  // namespace platform
