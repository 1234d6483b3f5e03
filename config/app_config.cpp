/*
 * Assembles the platform context for the one application window: identity constants, window title,
 * size and limits, the embedded 32 by 32 icon, the resolved permission set, and a pointer to the
 * page assets.
 */
#include "config/app_config.hpp"

#include "config/permissions.hpp"
#include "config/window_icon.hpp"

namespace quorvane {

platform::AppContext build_app_context(const platform::AssetMap& page_assets) {
  platform::AppContext ctx;
  ctx.info = {PRODUCT_NAME, APP_VERSION, APP_IDENTIFIER};
  // The page reads its API object under this name.
  ctx.names = {"quorvane", "__QUORVANE__", "quorvane"};
  ctx.window.label = MAIN_WINDOW_LABEL;
  ctx.window.title = PRODUCT_NAME;
  ctx.window.microphone_question = std::string("Allow ") + PRODUCT_NAME + " to use the microphone?";
  ctx.window.url = "index.html";
  ctx.window.width = 1200;
  ctx.window.height = 800;
  ctx.window.min_width = 900;
  ctx.window.min_height = 600;
  ctx.window.center = true;
  ctx.window.icon_rgba = DEFAULT_WINDOW_ICON_RGBA;
  ctx.window.icon_width = 32;
  ctx.window.icon_height = 32;
  ctx.permissions = resolved_permissions();
  // Only the address is stored, so the asset map passed in must outlive the returned context.
  ctx.assets = &page_assets;
  return ctx;
}

}  // namespace quorvane
