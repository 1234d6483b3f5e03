#pragma once
// The key-value files on disk: pretty-printed JSON, two spaces a level, keys
// sorted by their bytes, no line feed at the end.
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace platform {

inline constexpr std::size_t kMaxStoreFileBytes = 64u << 20;

std::string store_text(const Json& entries);

// The entries of the file; an error when it cannot be read, is not a regular
// file, is over kMaxStoreFileBytes, nests too deeply or is not a JSON object.
Result<Json> read_store_file(const std::filesystem::path& file);

// Moves the file aside as "{file}.bad" (replacing an older one) and says so
// in one line on stderr, so the next write does not destroy the user's text.
Result<Unit> keep_unreadable_store_file(const std::filesystem::path& file);

// Creates missing folders, then replaces the file atomically.
Result<Unit> write_store_file(const std::filesystem::path& file, const Json& entries);

}  // namespace platform
