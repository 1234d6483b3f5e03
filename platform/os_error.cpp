#include "platform/os_error.hpp"

#include <cstring>

namespace platform {

std::string os_error_text(int code) {
  // POSIX leaves strerror, and so the standard library's error categories that call it, free
  // to keep an unknown code's text in one buffer for every thread; the GNU strerror_r answers
  // either `buffer` or a text that never changes.
  char buffer[128];
  return strerror_r(code, buffer, sizeof buffer);
}

std::string os_error(int code) { return os_error_text(code) + " (os error " + std::to_string(code) + ")"; }

std::string os_error(const std::error_code& ec) {
  const std::error_category& category = ec.category();
  if (category == std::system_category() || category == std::generic_category()) return os_error(ec.value());
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

}  // namespace platform
