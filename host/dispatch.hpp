#pragma once
// The host's command dispatcher: the six commands by exact name.
#include "platform/invocation.hpp"

namespace quorvane {

// True when the name is one of the host's six commands (the call is then
// answered now or by a background task); false leaves it to the platform.
bool dispatch_command(platform::Invocation& call);

// "1.0.0": part of the command, not read from the configuration.
std::string get_app_version();

}  // namespace quorvane
