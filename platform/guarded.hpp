#pragma once
// The catch boundary of a call: nothing a command throws crosses a C callback
// or ends a task; the call is answered with the error's text instead.
#include <exception>
#include <string>

#include "platform/invocation.hpp"

namespace platform {

// "internal error: {what}", the answer of a call whose command threw.
std::string internal_error(const std::exception* e);

// Runs `command(call)`; if it throws, rejects the call (when still unanswered).
template <class Call, class Command>
void answer_guarded(Call& call, Command&& command) {
  try {
    command(call);
  } catch (const std::exception& e) {
    call.respond.reject(internal_error(&e));
  } catch (...) {
    call.respond.reject(internal_error(nullptr));
  }
}

}  // namespace platform
