#pragma once
// Taking a command's arguments out of the page's argument object, by key.
// Failures read "invalid args `{key}` for command `{command}`: {detail}".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace platform {

class CommandArgs {
 public:
  // `command` is the name the error texts give (the full name as the page sent it).
  CommandArgs(std::string command, const Invocation& call)
      : command_(std::move(command)), args_(call.args), bytes_(call.bytes_payload) {}

  // The member `key`, required.
  Result<Json> value(const std::string& key) const;
  Result<std::string> text(const std::string& key) const;
  Result<std::uint32_t> resource_id(const std::string& key) const;
  Result<Json> list(const std::string& key) const;
  // Absent or null gives nothing; another kind than text is an error.
  Result<std::optional<std::string>> optional_text(const std::string& key) const;

  // Lenient readers of an options object, for facilities that ignore what they
  // do not understand: a missing member, or one of another kind, gives nothing.
  static std::optional<std::string> optional_text(const Json& object, const char* key);
  static bool optional_flag(const Json& object, const char* key);  // true only for `true`

 private:
  std::string fail(const std::string& key, const std::string& detail) const;
  std::string command_;
  const Json& args_;
  bool bytes_;
};

// The text member `key` of the call's arguments, named by the call's own name.
inline Result<std::string> take_text_arg(const Invocation& call, std::string_view key) {
  return CommandArgs(call.name, call).text(std::string(key));
}

// How the JSON reader names a value it did not expect: integer `5`, null, sequence, map...
std::string describe_kind(const Json& value);

}  // namespace platform
