#pragma once
#include <filesystem>

// Writes the tray picture (tray-icon.png, kept as PNG) and the window icon
// (window-icon.png, decoded to straight RGBA) of `icons` as two sources in
// `out_dir`; the exit status.
int embed_icons(const std::filesystem::path& out_dir, const std::filesystem::path& icons);
