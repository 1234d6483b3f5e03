/*
 * Turns two constant tables, each mapping a facility to its command names, into one permission
 * set. Every command becomes the key "plugin:<facility>|<command>". Each key gets the same entry,
 * which names the windows "capture" and "main". The tables never change, so each call builds an
 * identical set.
 */
#include "config/permissions.hpp"

#include <array>
#include <string_view>

namespace quorvane {
namespace {

// One facility and the command names granted under it. Both fields are views of string literals,
// so no storage is owned.
struct FacilityGrant {
  std::string_view facility;
  std::initializer_list<std::string_view> commands;
};

// Every command the capability grants, resolved from its grant list, for the
// windows "capture" and "main" and local pages only.
const std::array<FacilityGrant, 15> kGranted{{
    {"sql", {"close", "execute", "load", "select"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
      "set", "values"}},
    {"dialog", {"message", "open", "save"}},
    {"shell", {"open"}},
    {"fs",
     {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "write", "write_file"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
      "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
      "register_listener", "remove_active", "request_permission", "show"}},
    {"clipboard-manager", {"read_text", "write_text"}},
    {"global-shortcut", {"register", "unregister"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"window",
     {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
      "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
      "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title", "center", "close",
      "hide", "set_focus", "show"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "version", "app_framework_version"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"}},
}};

// The second table, for resources and tray. It is read with the same prefix and entry as kGranted
// and added after it.
const std::array<FacilityGrant, 2> kGrantedCore{{
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
}};

}  // namespace

platform::PermissionSet resolved_permissions() {
  platform::PermissionSet set;
  // One entry shared by every command: the window list {"capture", "main"} plus the remaining
  // fields exactly as given here.
  const platform::PermissionEntry entry{{"capture", "main"}, {}, true, {}};
  // Example: {"shell", {"open"}} adds "plugin:shell|open". Names that repeat across facilities,
  // such as register_listener under notification and app, or set_icon under menu and tray, stay
  // distinct keys because the facility is part of each key.
  auto add = [&](const FacilityGrant& g) {
    for (auto command : g.commands)
      set.allow("plugin:" + std::string(g.facility) + "|" + std::string(command), entry);
  };
  // kGranted is added first and kGrantedCore second.
  for (const auto& g : kGranted) add(g);
  for (const auto& g : kGrantedCore) add(g);
  return set;
}

}  // namespace quorvane
