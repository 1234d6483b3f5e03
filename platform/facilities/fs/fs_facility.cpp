#include "platform/facilities/fs/fs_facility.hpp"

#include <array>
#include <string_view>

#include "platform/args.hpp"

namespace platform {

namespace {

// Commands that name a path: refused by the scope, whatever the path.
constexpr std::array<std::string_view, 8> kPathCommands = {
    "exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines", "write_file",
};
// Commands on an open file: nothing can ever be opened, so no resource exists.
constexpr std::array<std::string_view, 2> kResourceCommands = {"read_text_file_lines_next", "write"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, const std::string& command) {
  for (auto n : names)
    if (n == command) return true;
  return false;
}

}  // namespace

bool FsFacility::handle(const std::string& command, Invocation& call) {
  if (listed(kPathCommands, command)) {
    auto path = take_text_arg(call, "path");
    call.respond.reject(path ? "forbidden path: " + path.value() : path.error());
    return true;
  }
  if (listed(kResourceCommands, command)) {
    const Json& a = call.args;
    std::string rid = a.is_object() && a.contains("rid") ? a["rid"].dump() : "null";
    call.respond.reject("resource id " + rid + " is not open");
    return true;
  }
  return false;
}

}  // namespace platform
