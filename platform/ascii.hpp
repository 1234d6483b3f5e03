#pragma once
// Letters of the ASCII range, whatever the process's locale says.
#include <string>
#include <string_view>

namespace platform {

// `text` with A-Z turned to a-z; every other byte, UTF-8 ones too, as it was.
std::string ascii_lower(std::string_view text);

}  // namespace platform
