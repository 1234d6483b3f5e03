#pragma once
// Every file the program writes goes through here: write beside, flush, rename.
// A crash or a failed write never leaves a half-written file in place.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// Replaces `path` with `bytes` atomically. The folder must exist.
// The error text is the system's description of the failure.
Result<Unit> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
