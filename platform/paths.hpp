#pragma once
// Per-user directories: HOME (else the account database), XDG_CONFIG_HOME / XDG_DATA_HOME.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// HOME when set and not empty, else the home directory of the user's account entry.
std::optional<std::filesystem::path> home_dir();
// XDG_CONFIG_HOME when absolute, else ~/.config.
std::optional<std::filesystem::path> user_config_dir();
// XDG_DATA_HOME when absolute, else ~/.local/share.
std::optional<std::filesystem::path> user_data_dir();

// Why `name`, taken in a folder, would name a file outside it: a NUL (the system would stop
// there and open another file), an absolute path, or a ".." part. Nothing when it stays inside.
std::optional<std::string> name_outside_folder(std::string_view name);

}  // namespace platform
