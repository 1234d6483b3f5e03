#pragma once
// Standard JSON string escaping: quote, backslash and C0 controls escaped, all else as UTF-8.
#include <string>
#include <string_view>

namespace platform::json {

void append_quoted(std::string& out, std::string_view text);
std::string quoted(std::string_view text);

// Invalid UTF-8 sequences become U+FFFD, one per maximal ill-formed subpart.
std::string utf8_lossy(std::string_view bytes);

}  // namespace platform::json
