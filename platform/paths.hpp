#pragma once
// Per-user directories: HOME (else the account database), XDG_CONFIG_HOME / XDG_DATA_HOME.
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// HOME when set and not empty, else the home directory of the user's account entry.
std::optional<std::filesystem::path> home_dir();
// XDG_CONFIG_HOME when absolute, else ~/.config.
std::optional<std::filesystem::path> user_config_dir();
// XDG_DATA_HOME when absolute, else ~/.local/share.
std::optional<std::filesystem::path> user_data_dir();

}  // namespace platform
