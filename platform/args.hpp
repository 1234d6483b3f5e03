#pragma once
// Taking a command's argument out of the page's argument object, by key,
// with the error texts the page relies on.
#include <string>
#include <string_view>

#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace platform {

// The text member `key`, or "invalid args `{key}` for command `{name}`: {detail}".
Result<std::string> take_text_arg(const Invocation& call, std::string_view key);

// How the JSON reader names a value it did not expect: integer `5`, null, sequence, map...
std::string unexpected_kind(const Json& value);

}  // namespace platform
