// Test entry point: the product's start-up with WebDriver automation allowed.
// Built from the same code as the product binary, which reads no options.
// QUORVANE_E2E_COMPOSITING=on|off overrides the display's rendering choice, so
// benchmarks can set both configurations side by side on one display.
// QUORVANE_E2E_IPC_KEY sets the per-run key, which a test then hands to foreign frames.
#include <cstdlib>
#include <string_view>

#include "host/run.hpp"

int main() {
  platform::LaunchOptions options;
  options.automation = true;
  if (const char* forced = std::getenv("QUORVANE_E2E_COMPOSITING")) {
    if (std::string_view(forced) == "on") options.composited = true;
    if (std::string_view(forced) == "off") options.composited = false;
  }
  if (const char* key = std::getenv("QUORVANE_E2E_IPC_KEY")) options.ipc_key = key;
  quorvane::run_with(options);
}
