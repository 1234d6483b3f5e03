// The resolved permission set: what our page may send, and what it may not.
#include "config/permissions.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passes the same label for both window arguments of check; a non-empty result counts as granted.
bool allowed(const platform::PermissionSet& set, const std::string& command, const std::string& window = "main",
             bool local = true) {
  return !set.check(command, window, window, local).empty();
}

// Each command here must be granted for the main window of a local page.
TEST(Permissions, GrantsWhatThePageAndFacilitiesSend) {
  const auto set = quorvane::resolved_permissions();
  for (const char* c : {"plugin:sql|load", "plugin:sql|execute", "plugin:sql|select", "plugin:sql|close",
                        "plugin:store|load", "plugin:store|get", "plugin:store|set", "plugin:store|save",
                        "plugin:store|values", "plugin:dialog|open", "plugin:dialog|message", "plugin:shell|open",
                        "plugin:notification|is_permission_granted", "plugin:event|listen", "plugin:event|unlisten",
                        "plugin:resources|close", "plugin:fs|read_file", "plugin:window|show", "plugin:app|version",
                        "plugin:clipboard-manager|write_text", "plugin:global-shortcut|register"})
    EXPECT_TRUE(allowed(set, c)) << c;
}

// A trailing space, an ungranted subcommand of a granted plugin, and the app's own command name
// are all refused.
TEST(Permissions, RefusesWhatWasNotGranted) {
  const auto set = quorvane::resolved_permissions();
  for (const char* c : {"plugin:fs|remove", "plugin:shell|execute", "plugin:clipboard-manager|read_image",
                        "plugin:window|set_size", "plugin:dialog|confirm", "plugin:dialog|ask", "plugin:sql|drop",
                        "process_with_ai", "plugin:sql|load "})
    EXPECT_FALSE(allowed(set, c)) << c;
}

// Only "main" and "capture" receive grants, and a non-local page is refused even for a command
// main may send.
TEST(Permissions, OnlyTheTwoLabelsAndLocalPages) {
  const auto set = quorvane::resolved_permissions();
  EXPECT_TRUE(allowed(set, "plugin:sql|select", "capture"));
  EXPECT_FALSE(allowed(set, "plugin:sql|select", "settings"));
  EXPECT_FALSE(allowed(set, "plugin:sql|select", "main", false));
}

// Labels match exactly, so "Main" and the empty label are refused; the local flag decides even for
// commands the window is granted.
TEST(Permissions, RepresentativeCommandsPerWindow) {
  const auto set = quorvane::resolved_permissions();
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  };
  for (const auto& c : std::vector<Case>{
           {"plugin:store|reset", "main", true, true},
           {"plugin:store|reset", "capture", true, true},
           {"plugin:store|reset", "settings", true, false},
           {"plugin:fs|read_text_file_lines_next", "capture", true, true},
           {"plugin:fs|remove", "capture", true, false},
           {"plugin:notification|register_action_types", "main", true, true},
           {"plugin:window|internal_toggle_maximize", "capture", true, true},
           {"plugin:window|set_title", "main", true, false},
           {"plugin:webview|internal_toggle_devtools", "main", true, true},
           {"plugin:webview|internal_toggle_devtools", "main", false, false},
           {"plugin:menu|set_as_help_menu_for_nsapp", "main", true, true},
           {"plugin:menu|set_as_help_menu_for_nsapp", "", true, false},
           {"plugin:tray|set_visible", "capture", true, true},
           {"plugin:tray|set_visible", "Main", true, false},
           {"plugin:resources|close", "capture", false, false},
           {"plugin:path|resolve_directory", "main", true, true},
           {"plugin:image|rgba", "capture", true, true},
           {"plugin:app|app_framework_version", "main", true, true},
           {"plugin:app|set_theme", "main", true, false},
       })
    EXPECT_EQ(allowed(set, c.command, c.window, c.local), c.allowed) << c.command << " in " << c.window;
}

}  // namespace
