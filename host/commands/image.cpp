/*
 * Builds a data URL from a file path. The file is read whole, up to kMaxImageBytes, and
 * base64-encoded with GLib. The MIME type is guessed from the path's extension, and only after a
 * successful read.
 */
#include "host/commands/image.hpp"

#include <glib.h>

#include "platform/bounded_file.hpp"

namespace quorvane {
std::string mime_type_for_path(std::string_view path) {
  auto dot = path.rfind('.');
  // With no dot, the whole path is lowercased and compared, so "photo" falls through to image/png,
  // while "a.JPG" becomes "jpg" and gives image/jpeg.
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
  // A NUL would cut the path short and read another file than the one named.
  if (path.find('\0') != std::string::npos) return R::err("Failed to read image: the path contains a NUL character");
  auto read = platform::read_regular_file(path, kMaxImageBytes);
  if (!read) return R::err("Failed to read image: " + read.error());
  const std::string& bytes = read.value();
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string url = "data:" + mime_type_for_path(path) + ";base64," + b64;
  g_free(b64);
  return platform::Result<std::string>::ok(std::move(url));
}

}  // namespace quorvane
