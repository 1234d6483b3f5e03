#pragma once
// GTK started on a private X server, as the GTK tests need it.
#include "support/xvfb_server.hpp"

namespace test_support {

// Points DISPLAY at `server` and starts GTK there; no session bus may be launched for settings
// or accessibility. False when the server did not start or GTK could not open its display.
bool init_gtk_on(const XvfbServer& server);

}  // namespace test_support
