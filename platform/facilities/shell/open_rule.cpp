#include "platform/facilities/shell/open_rule.hpp"

#include <regex>

namespace platform {

bool shell_open_allowed(const std::string& address) {
  static const std::regex rule(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)", std::regex::ECMAScript);
  return std::regex_search(address, rule);
}

}  // namespace platform
