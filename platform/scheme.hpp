#pragma once
// Serves our own URI scheme from the embedded assets (main thread).
#include <webkit2/webkit2.h>

#include <string>

#include "platform/assets.hpp"

namespace platform {

constexpr const char* kAppScheme = "quorvane";
constexpr const char* kAppOrigin = "quorvane://localhost";

// Registers the scheme on `context` as secure and CORS-enabled.
void register_app_scheme(WebKitWebContext* context, const AssetMap& assets);

}  // namespace platform
