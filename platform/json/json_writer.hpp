#pragma once
// Standard JSON string escaping: quote, backslash and C0 controls escaped, all else as UTF-8.
#include <string>
#include <string_view>

namespace platform::json {

void append_quoted(std::string& out, std::string_view text);
std::string quoted(std::string_view text);

}  // namespace platform::json
