#pragma once
// What the generators share: reading a file whole, writing bytes as a C++ array
// and replacing a generated source only when its text changed.
#include <filesystem>
#include <string>

namespace embed {

std::string read_all(const std::filesystem::path& p);

// `bytes` as the body of a C++ array initialiser, 24 numbers a line.
std::string byte_array(const std::string& bytes);

// Writes `text` to `target` through a temporary file; an unchanged target is not
// touched, so nothing that depends on it rebuilds. False when writing failed.
bool write_if_changed(const std::filesystem::path& target, const std::string& text);

}  // namespace embed
