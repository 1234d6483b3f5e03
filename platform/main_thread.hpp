#pragma once
// Marshals work to the GLib main loop: the one way other threads reach the window.
#include <functional>

namespace platform {

// Queues `fn` to run on the main loop's thread (the default main context).
void post_to_main(std::function<void()> fn);

}  // namespace platform
