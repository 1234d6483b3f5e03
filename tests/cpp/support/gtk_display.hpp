#pragma once
// GTK started on a private X server, as the GTK tests need it.
#include <gtest/gtest.h>

#include "support/xvfb_server.hpp"

namespace test_support {

// Points DISPLAY at `server` and starts GTK there; no session bus may be launched for settings
// or accessibility. False when the server did not start or GTK could not open its display.
bool init_gtk_on(const XvfbServer& server);

// A suite whose tests share one private X server with GTK started on it. A fixture's SetUp
// calls this one's first and returns when IsSkipped(): without GTK its tests are skipped.
class GtkSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

 private:
  static XvfbServer* server_;
  static bool ready_;
};

}  // namespace test_support
