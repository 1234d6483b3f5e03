// The resolved permission set: what our page may send, and what it may not.
#include "config/permissions.hpp"

#include <gtest/gtest.h>

namespace {

bool allowed(const platform::PermissionSet& set, const std::string& command, const std::string& window = "main",
             bool local = true) {
  return !set.check(command, window, window, local).empty();
}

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

TEST(Permissions, RefusesWhatWasNotGranted) {
  const auto set = quorvane::resolved_permissions();
  for (const char* c : {"plugin:fs|remove", "plugin:shell|execute", "plugin:clipboard-manager|read_image",
                        "plugin:window|set_size", "plugin:dialog|confirm", "plugin:dialog|ask", "plugin:sql|drop",
                        "process_with_ai", "plugin:sql|load "})
    EXPECT_FALSE(allowed(set, c)) << c;
}

TEST(Permissions, OnlyTheTwoLabelsAndLocalPages) {
  const auto set = quorvane::resolved_permissions();
  EXPECT_TRUE(allowed(set, "plugin:sql|select", "capture"));
  EXPECT_FALSE(allowed(set, "plugin:sql|select", "settings"));
  EXPECT_FALSE(allowed(set, "plugin:sql|select", "main", false));
}

TEST(Permissions, CountsPerFacility) {
  const auto set = quorvane::resolved_permissions();
  // 4+14+3+1+10+16+2+2+4+33+4+8+8+5+22+1+12
  EXPECT_EQ(set.allowed_count(), 149u);
}

}  // namespace
