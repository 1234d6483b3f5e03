#pragma once
// The key-value files on disk: pretty-printed JSON, two spaces a level, keys
// sorted by their bytes, no line feed at the end.
#include <filesystem>
#include <string>

#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace platform {

std::string store_text(const Json& entries);

// The entries of the file; an error when it cannot be read or is not a JSON object.
Result<Json> read_store_file(const std::filesystem::path& file);

// Creates missing folders, then replaces the file atomically.
Result<Unit> write_store_file(const std::filesystem::path& file, const Json& entries);

}  // namespace platform
