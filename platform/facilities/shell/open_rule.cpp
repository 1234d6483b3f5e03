#include "platform/facilities/shell/open_rule.hpp"

namespace platform {
namespace {

bool word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool ends_line(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// A plain scan, not a matcher that backtracks: its cost and its stack stay flat in the address's
// length. (libstdc++'s std::regex recurses once per character: gcc.gnu.org/bugzilla 86164.)
bool shell_open_allowed(std::string_view address) {
  std::size_t start = 0;
  for (std::string_view scheme : {"mailto:", "tel:", "http://", "https://"})
    if (address.substr(0, scheme.size()) == scheme) start = scheme.size();
  if (start == 0) return false;
  // The word may be longer, but its first character and one more after it decide.
  return address.size() >= start + 2 && word_character(address[start]) && !ends_line(address[start + 1]);
}

}  // namespace platform
