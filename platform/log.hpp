#pragma once
// The program's diagnostics: one line each to standard error.
#include <string_view>

namespace platform {

// Writes `line` and a line feed in one piece, so lines of threads don't interleave.
void log_line(std::string_view line);

}  // namespace platform
