#include "platform/download_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.hpp"

namespace platform {
namespace {

// More tries than anyone keeps copies of one download; past them the download fails.
constexpr unsigned kMaxNumber = 9999;

}  // namespace

std::string plain_file_name(std::string_view suggested) {
  if (auto slash = suggested.find_last_of('/'); slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  while (!suggested.empty() && suggested.front() == '.') suggested.remove_prefix(1);
  return suggested.empty() ? std::string("download") : std::string(suggested);
}

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const std::string mark = " (" + std::to_string(n) + ")";
  const auto dot = name.find_last_of('.');
  // A dot at the very start names no extension ("download" is never hidden, though).
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + mark;
  return std::string(name.substr(0, dot)) + mark + std::string(name.substr(dot));
}

Result<std::filesystem::path> create_free_file(const std::filesystem::path& dir, std::string_view name) {
  using R = Result<std::filesystem::path>;
  for (unsigned n = 0; n <= kMaxNumber; ++n) {
    std::filesystem::path file = dir / numbered_name(name, n);
    // O_EXCL: the name is ours only if this create made it; a link in its place counts as taken.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return R::ok(std::move(file));
    }
    if (errno != EEXIST) return R::err(os_error(errno));
  }
  return R::err("no free name for " + std::string(name) + " in " + dir.string());
}

}  // namespace platform
