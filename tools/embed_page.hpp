#pragma once
#include <filesystem>

// Writes the web build in `dist` as the page assets source `target`; the exit status.
int embed_page(const std::filesystem::path& target, const std::filesystem::path& dist);
