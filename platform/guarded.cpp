/*
 * Builds the "internal error: ..." answer for a command that threw and logs it; a null `e` stands
 * for an exception that is not a std::exception.
 */
#include "platform/guarded.hpp"

#include "platform/log.hpp"

namespace platform {

std::string internal_error(const std::exception* e) {
  std::string text = std::string("internal error: ") + (e ? e->what() : "unknown exception");
  log_line("A command failed: " + text);
  return text;
}

}  // namespace platform
