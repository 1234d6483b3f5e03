#include "platform/facilities/store/store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/atomic_file.hpp"
#include "platform/json/bounded_parse.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"

namespace platform {

std::string store_text(const Json& entries) {
  // The reader keeps objects sorted by key bytes, so the text is too.
  return entries.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<Json> read_store_file(const std::filesystem::path& file) {
  // Not blocking on open: a FIFO in the file's place must not hang the reader.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Result<Json>::err(os_error(errno));
  std::string text;
  auto fail = [&](std::string why) {
    ::close(fd);
    return Result<Json>::err(std::move(why));
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(os_error(errno));
  if (S_ISDIR(st.st_mode)) return fail(os_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("the file is not a regular file");
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error(errno));
    }
    if (text.size() + static_cast<std::size_t>(n) > kMaxStoreFileBytes)
      return fail("the file is larger than " + std::to_string(kMaxStoreFileBytes) + " bytes");
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto entries = json::parse_bounded(text, kMaxStoreFileBytes);
  if (!entries) return Result<Json>::err("the file is not valid JSON: " + entries.error());
  if (!entries.value().is_object()) return Result<Json>::err("the file does not hold a JSON object");
  return entries;
}

Result<Unit> keep_unreadable_store_file(const std::filesystem::path& file) {
  std::filesystem::path kept = file;
  kept += ".bad";
  if (::rename(file.c_str(), kept.c_str()) != 0 && errno != ENOENT) return Result<Unit>::err(os_error(errno));
  log_line("The store file " + file.string() + " could not be read; it is kept as " + kept.string());
  return Result<Unit>::ok({});
}

Result<Unit> write_store_file(const std::filesystem::path& file, const Json& entries) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Result<Unit>::err(os_error(ec));
  return write_file_atomically(file, store_text(entries));
}

}  // namespace platform
