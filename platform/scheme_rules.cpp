/*
 * Turns an address under the application's scheme into a status, a media type and a body from the
 * asset map, with no web view involved. The request path is cut, decoded and tried against a fixed
 * list of asset keys. media_type_for then names the type, preferring file signatures to the
 * extension table except for ".svg".
 */
#include "platform/scheme_rules.hpp"

#include "platform/ascii.hpp"
#include "platform/text.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace platform {
namespace {

std::string media_type_by_extension(std::string_view path) {
  auto dot = path.rfind('.');
  // A path with no dot gets an empty extension, which matches no row and so falls to text/html;
  // matching is exact, so "CSS" is not "css".
  std::string ext = dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
  static const std::array<std::pair<std::string_view, std::string_view>, 16> table{{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  for (auto& [e, type] : table)
    if (ext == e) return std::string(type);
  return "text/html";
}

// Known file signatures; "text/plain" means "look at the extension".
std::optional<std::string> media_type_by_content(std::string_view c) {
  // The size check keeps substr from throwing when `at` is past the end, as in the WEBP test on
  // content shorter than eight bytes.
  auto starts = [&](std::string_view sig, size_t at = 0) { return c.size() >= at && c.substr(at).starts_with(sig); };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xff\xd8\xff")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
  if (starts("BM")) return "image/bmp";
  if (starts("wOFF")) return "font/woff";
  if (starts("wOF2")) return "font/woff2";
  if (starts(std::string_view("\x00\x01\x00\x00\x00", 5))) return "font/ttf";
  if (starts("OTTO")) return "font/otf";
  if (starts("%PDF")) return "application/pdf";
  if (starts(std::string_view("\x00\x00\x01\x00", 4))) return "image/vnd.microsoft.icon";
  // An HTML document is known by its opening tag, after any leading white space.
  size_t i = 0;
  while (i < c.size() && std::isspace(static_cast<unsigned char>(c[i]))) ++i;
  std::string head = ascii_lower(c.substr(i, 15));
  if (head.starts_with("<!doctype html") || head.starts_with("<html")) return "text/html";
  return std::nullopt;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string raw;
  raw.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it, including one too near the end, is kept as it is:
    // "%4G" stays three bytes.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        raw.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    raw.push_back(text[i]);
  }
  // Decoded bytes need not be valid UTF-8; "%FF", for instance, becomes one U+FFFD.
  return to_well_formed_utf8(raw);
}

std::string media_type_for(std::string_view path, std::string_view content) {
  // ".svg" skips the signature check, so an SVG whose text begins like an HTML document is still
  // image/svg+xml.
  if (path.ends_with(".svg")) return media_type_by_extension(path);
  if (auto by_content = media_type_by_content(content)) return *by_content;
  return media_type_by_extension(path);
}

SchemeAnswer answer_scheme_request(const AssetMap& assets, std::string_view uri, std::string_view origin) {
  // 1. Cut at the first "?" or "#".
  std::string_view address = uri.substr(0, uri.find_first_of("?#"));
  // 2. The path after the origin, or nothing.
  std::string_view path = address.starts_with(origin) ? address.substr(origin.size()) : std::string_view();
  // 3.1 Drop one trailing "/".
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // 3.2 Percent-decode.
  std::string decoded = percent_decode(path);
  // 3.3 Empty becomes "index.html", else one leading "/" goes.
  if (decoded.empty())
    decoded = "index.html";
  else if (decoded.front() == '/')
    decoded.erase(0, 1);
  // 3.4, 3.5 Look up the path, then with ".html", "/index.html", then the start page.
  const std::string key = "/" + decoded;
  std::optional<std::string> bytes;
  std::string found_as;
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if ((bytes = assets.get(candidate))) {
      found_as = candidate;
      break;
    }
  }
  SchemeAnswer answer;
  if (!bytes) {
    answer.status = 500;
    answer.content_type = "text/plain";
    answer.body = "asset not found: " + decoded;
    return answer;
  }
  // 4. A page document is served as valid text.
  answer.body = found_as.ends_with(".html") ? to_well_formed_utf8(*bytes) : std::move(*bytes);
  // 5. The media type follows the requested path.
  answer.content_type = media_type_for(decoded, answer.body);
  return answer;
}

}  // namespace platform
