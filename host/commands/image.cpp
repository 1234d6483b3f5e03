#include "host/commands/image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/os_error.hpp"

namespace quorvane {
std::string mime_type_for_path(std::string_view path) {
  auto dot = path.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  gchar* lower = g_utf8_strdown(ext.data(), static_cast<gssize>(ext.size()));
  std::string e(lower ? lower : "");
  g_free(lower);
  if (e == "jpg" || e == "jpeg") return "image/jpeg";
  if (e == "gif") return "image/gif";
  if (e == "webp") return "image/webp";
  if (e == "bmp") return "image/bmp";
  return "image/png";
}

platform::Result<std::string> read_image_base64(const std::string& path) {
  using R = platform::Result<std::string>;
  auto refuse = [](const std::string& reason) { return R::err("Failed to read image: " + reason); };
  auto fail = [&](int code) { return refuse(platform::os_error(code)); };
  // A NUL would cut the path short and read another file than the one named.
  if (path.find('\0') != std::string::npos) return refuse("the path contains a NUL character");
  // Not blocking on open: a FIFO would otherwise wait for a writer before the type is known.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int code = errno;
    ::close(fd);
    return fail(code);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? fail(EISDIR) : refuse("not a regular file");
  }
  auto too_large = [&] { return refuse("larger than " + std::to_string(kMaxImageBytes) + " bytes"); };
  if (static_cast<std::uint64_t>(st.st_size) > kMaxImageBytes) {
    ::close(fd);
    return too_large();
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return fail(code);
    }
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxImageBytes) {
      ::close(fd);
      return too_large();
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string url = "data:" + mime_type_for_path(path) + ";base64," + b64;
  g_free(b64);
  return platform::Result<std::string>::ok(std::move(url));
}

}  // namespace quorvane
