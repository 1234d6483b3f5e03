// The clipboard on a private X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/facilities/clipboard/clipboard_facility.hpp"
#include "support/sql_store_test_host.hpp"
#include "support/gtk_display.hpp"

#include <gtk/gtk.h>

using platform::Json;
using sqlstore_test::Answer;
using sqlstore_test::start_call;

namespace {

// Runs the default GLib main context without blocking until the answer is ready or 10 seconds
// pass, so work queued there keeps moving. On timeout it returns a failed Answer with "no answer"
// instead of blocking on get.
Answer settle(std::future<Answer> f) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && std::chrono::steady_clock::now() < end)
    g_main_context_iteration(nullptr, FALSE);
  if (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) return Answer{false, "no answer", false};
  return f.get();
}

}  // namespace

// Needs a private Xvfb and skips when it is missing. Reading an empty clipboard fails with a
// message, and text with non-ASCII characters comes back unchanged.
TEST(ClipboardFacility, WrittenTextIsReadBackAndEmptyClipboardIsAnError) {
  test_support::XvfbServer server;
  if (server.display().empty()) GTEST_SKIP() << "Xvfb missing";
  ASSERT_TRUE(test_support::init_gtk_on(server));
  platform::ClipboardFacility clipboard;

  auto empty = settle(start_call(clipboard, "read_text", Json::object()));
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.payload, "the clipboard holds no text");

  const std::string text = "Ideas\n– café ☕";
  auto w = settle(start_call(clipboard, "write_text", {{"text", text}}));
  EXPECT_TRUE(w.ok) << w.payload;
  auto r = settle(start_call(clipboard, "read_text", Json::object()));
  EXPECT_TRUE(r.ok) << r.payload;
  EXPECT_EQ(r.json(), text);

  // A non-string text is refused, and an unknown command names itself in the error.
  auto bad = settle(start_call(clipboard, "write_text", {{"text", 5}}));
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(settle(start_call(clipboard, "read_image", Json::object())).payload,
            "Command plugin:clipboard-manager|read_image not found");
  ::unsetenv("DISPLAY");
}
