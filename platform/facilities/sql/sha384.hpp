#pragma once
// SHA-384 of a text, as the 48 raw digest bytes (migration checksums).
#include <string>
#include <string_view>

namespace platform {

std::string sha384(std::string_view bytes);

}  // namespace platform
