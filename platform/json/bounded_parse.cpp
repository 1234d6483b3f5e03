/*
 * Checks outside JSON text before the library parses it. Text over max_bytes is refused first. A
 * scan then counts bracket depth outside strings. Only after both checks does Json::parse run, and
 * its exceptions become an error result.
 */
#include "platform/json/bounded_parse.hpp"

namespace platform::json {

bool nesting_within(std::string_view text, std::size_t max_nesting) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // A backslash skips the next character, so an escaped quote does not end the string; with
      // max_nesting 1, [[1]] fails but a string holding brackets passes.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > max_nesting) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

Result<Json> parse_bounded(std::string_view text, std::size_t max_bytes, std::size_t max_nesting) {
  if (text.size() > max_bytes)
    return Result<Json>::err("larger than " + std::to_string(max_bytes) + " bytes");
  if (!nesting_within(text, max_nesting))
    return Result<Json>::err("nested deeper than " + std::to_string(max_nesting) + " levels");
  try {
    return Result<Json>::ok(Json::parse(text));
  } catch (const Json::exception& e) {
    return Result<Json>::err(e.what());
  }
}

}  // namespace platform::json
