#pragma once
#include "platform/app.hpp"

namespace quorvane {

// Start-up: facilities in order, dispatcher, setup hook, context, event loop.
// The process ends inside.
[[noreturn]] void run();
// The same start-up with platform switches; only the test entry point uses them.
[[noreturn]] void run_with(platform::LaunchOptions options);

}  // namespace quorvane
