#include "host/commands/image.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvane {
namespace {

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

}  // namespace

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
  auto fail = [](int code) { return platform::Result<std::string>::err("Failed to read image: " + os_error(code)); };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  std::string bytes;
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
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string url = "data:" + mime_type_for_path(path) + ";base64," + b64;
  g_free(b64);
  return platform::Result<std::string>::ok(std::move(url));
}

}  // namespace quorvane
