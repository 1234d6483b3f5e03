#pragma once
// Where a page's download is saved: a plain name in the download folder, never over a file
// already there. No GTK here: the web view's side is in downloads.*.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// The page's suggested name reduced to a plain file name: its last path part, without
// leading dots (no hidden file, no "." or ".."); "download" when nothing is left.
std::string plain_file_name(std::string_view suggested);

// `name` with " (n)" before its extension: "writing.md", 2 -> "writing (2).md"; 0 -> `name`.
std::string numbered_name(std::string_view name, unsigned n);

// Creates an empty file under the first free name of `name`, `name` (1), (2), ... in `dir`.
// Each name is taken by an exclusive create, so two downloads, in this process or another,
// never get the same file and no file already there is ever opened. Answers its path.
Result<std::filesystem::path> create_free_file(const std::filesystem::path& dir, std::string_view name);

}  // namespace platform
