#include "platform/guarded.hpp"

#include <cstdio>

namespace platform {

std::string internal_error(const std::exception* e) {
  std::string text = std::string("internal error: ") + (e ? e->what() : "unknown exception");
  std::fprintf(stderr, "A command failed: %s\n", text.c_str());
  return text;
}

}  // namespace platform
