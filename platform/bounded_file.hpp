#pragma once
// Reading a whole file named from outside the process, within a size limit.
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace platform {

// The bytes of the regular file at `path`, or why not: the system's error (a folder
// is "Is a directory (os error 21)"), "not a regular file" (never blocking on a pipe
// or device), or "larger than {max_bytes} bytes", also for a file that grows meanwhile.
Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace platform
