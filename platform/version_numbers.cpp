/*
 * Reads up to three dot-separated numbers with from_chars: "1.4.2" fills all three. A sign, a
 * non-digit or an overflow makes that field 0 and stops the walk, and anything but a dot after a
 * number ends it.
 */
#include "platform/version_numbers.hpp"

#include <charconv>

namespace platform {

VersionNumbers version_numbers(std::string_view version) {
  VersionNumbers numbers;
  unsigned* fields[] = {&numbers.major, &numbers.minor, &numbers.micro};
  const char* at = version.data();
  const char* end = version.data() + version.size();
  for (unsigned* field : fields) {
    auto [next, error] = std::from_chars(at, end, *field);
    if (error != std::errc()) {
      *field = 0;
      break;
    }
    if (next == end || *next != '.') break;
    at = next + 1;
  }
  return numbers;
}

}  // namespace platform
