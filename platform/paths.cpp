/*
 * Finds per-user folders from the environment, falling back to the account database, and checks
 * that a file name stays inside its folder. The config and data lookups take an absolute XDG
 * variable first, then build on home_dir, which prefers HOME to the passwd entry; each answers
 * nothing when every source fails.
 */
#include "platform/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;  // a relative value counts as unset
  return p;
}

}  // namespace

std::optional<std::string> name_outside_folder(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::string("the file name contains a NUL character");
  if (!name.empty() && name.front() == '/') return "the file name is an absolute path: " + std::string(name);
  // Iterating splits on '/', so "a/../b" yields a ".." part and is refused, while "a..b" is one
  // part and passes.
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return "the file name leaves its folder: " + std::string(name);
  return std::nullopt;
}

std::optional<std::filesystem::path> home_dir() {
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the size is unknown; a 16384-byte buffer is used then.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return std::filesystem::path(found->pw_dir);
  return std::nullopt;
}

std::optional<std::filesystem::path> user_config_dir() {
  if (auto p = absolute_env("XDG_CONFIG_HOME")) return p;
  if (auto h = home_dir()) return *h / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_data_dir() {
  if (auto p = absolute_env("XDG_DATA_HOME")) return p;
  if (auto h = home_dir()) return *h / ".local" / "share";
  return std::nullopt;
}

}  // namespace platform
