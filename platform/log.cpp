/*
 * Writes each line and line feed to stderr with one fwrite.
 */
#include "platform/log.hpp"

#include <cstdio>
#include <string>

namespace platform {

void log_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform
