/*
 * Reads a whole regular file into memory under a byte cap, checking its type and size through the
 * open descriptor itself, so the checks apply to the file actually read.
 */
#include "platform/bounded_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/os_error.hpp"

namespace platform {

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  using R = Result<std::string>;
  // Not blocking on open: a FIFO would otherwise wait for a writer before its type is known.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return R::err(os_error(errno));
  auto fail = [fd](std::string why) {
    ::close(fd);
    return R::err(std::move(why));
  };
  auto too_large = [&] { return fail("larger than " + std::to_string(max_bytes) + " bytes"); };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(os_error(errno));
  if (S_ISDIR(st.st_mode)) return fail(os_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  // The size from fstat is checked once here and the running total again on every chunk below:
  // with a cap of 100, a 90-byte file that grows to 120 while being read fails at the append that
  // would pass 100.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return too_large();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error(errno));
    }
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) return too_large();
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return R::ok(std::move(bytes));
}

}  // namespace platform
