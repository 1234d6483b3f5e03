#pragma once
// Serves our own URI scheme from the embedded assets (main thread).
#include <webkit2/webkit2.h>

#include <string>

#include "platform/assets.hpp"
#include "platform/page_names.hpp"

namespace platform {

// Registers `names.scheme` on `context` as secure and CORS-enabled; its pages
// come from `assets`, which outlive the context.
void register_app_scheme(WebKitWebContext* context, const PageNames& names, const AssetMap& assets);

}  // namespace platform
