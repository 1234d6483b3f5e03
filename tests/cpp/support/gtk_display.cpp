/*
 * GTK is started on a private X server for tests. init_gtk_on sets the environment GTK reads, then
 * opens the display. GtkSuite starts one server per suite, records whether GTK came up, and skips
 * each test when it did not.
 */
#include "support/gtk_display.hpp"

#include <gtk/gtk.h>

#include <cstdlib>

namespace test_support {

bool init_gtk_on(const XvfbServer& server) {
  // An empty display name means the server never started.
  if (server.display().empty()) return false;
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-quorvane-test-bus", 1);
  return gtk_init_check(nullptr, nullptr);
}

}  // namespace test_support

namespace test_support {

XvfbServer* GtkSuite::server_ = nullptr;
bool GtkSuite::ready_ = false;

void GtkSuite::SetUpTestSuite() {
  server_ = new XvfbServer();
  ready_ = init_gtk_on(*server_);
}

void GtkSuite::TearDownTestSuite() {
  delete server_;
  server_ = nullptr;
  ::unsetenv("DISPLAY");
}

void GtkSuite::SetUp() {
  if (!ready_) GTEST_SKIP() << "no X server for GTK";
}

}  // namespace test_support
