#pragma once
// The build-time facts of the application: identity, the one window, icons.
#include "platform/app.hpp"

namespace quorvane {

inline constexpr const char* PRODUCT_NAME = "Quorvane";
inline constexpr const char* APP_VERSION = "1.0.0";
inline constexpr const char* APP_IDENTIFIER = "com.quorvane.desktop";
// The one window's label: dialogs are modal to it, the tray brings it forward.
inline constexpr const char* MAIN_WINDOW_LABEL = "main";

// Configuration, package information, window icon, permission set and the
// page assets, assembled once on the context thread.
platform::AppContext build_app_context(const platform::AssetMap& page_assets);

}  // namespace quorvane
