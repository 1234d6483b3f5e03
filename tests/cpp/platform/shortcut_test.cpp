#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/facilities/shortcut/accelerator.hpp"
#include "platform/facilities/shortcut/shortcut_facility.hpp"
#include "support/sql_store_test_host.hpp"

using platform::Json;
using sqlstore_test::call;

TEST(Accelerator, ReadsModifiersAndKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"CommandOrControl+Shift+K", "Control+Shift+k"},
      {"CmdOrCtrl+Alt+F5", "Control+Alt+F5"},
      {"ctrl + space", "Control+space"},
      {"Super+Enter", "Super+Return"},
      {"Meta+Option+ArrowUp", "Alt+Super+Up"},
      {"Shift+KeyA", "Shift+a"},
      {"Control+Digit7", "Control+7"},
      {"Control++", "Control+plus"},
      {"Alt+/", "Alt+slash"},
      {"F24", "F24"},
      {"Shift+Control+PageDown", "Control+Shift+Next"},
  };
  for (auto [text, canonical] : cases) {
    auto acc = platform::parse_accelerator(text);
    ASSERT_TRUE(acc) << text << ": " << acc.error();
    EXPECT_EQ(acc.value().canonical(), canonical) << text;
  }
  EXPECT_EQ(platform::parse_accelerator("Ctrl+K").value(), platform::parse_accelerator("control+k").value());
}

TEST(Accelerator, RefusesWhatNoKeyboardHas) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "invalid shortcut : no key"},
      {"Hyper+K", "invalid shortcut Hyper+K: unknown modifier Hyper"},
      {"Control+Shift", "invalid shortcut Control+Shift: unknown key Shift"},
      {"Control+F25", "invalid shortcut Control+F25: unknown key F25"},
      {"Control+Ü", "invalid shortcut Control+Ü: unknown key Ü"},
  };
  for (auto [text, error] : cases) {
    auto acc = platform::parse_accelerator(text);
    ASSERT_FALSE(acc) << text;
    EXPECT_EQ(acc.error(), error);
  }
}

// Without an X display the listener ends at once; start-up goes on and calls get answers.
TEST(GlobalShortcutFacility, WithoutDisplayStartsAndRefusesRegistration) {
  ::unsetenv("DISPLAY");
  sqlstore_test::FacilityTestHost host;
  platform::GlobalShortcutFacility shortcuts;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(shortcuts.init(host).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

  auto reg = call(shortcuts, "register", {{"shortcut", "CommandOrControl+Shift+K"}});
  ASSERT_TRUE(reg.settled);
  EXPECT_FALSE(reg.ok);
  EXPECT_EQ(reg.payload, "global shortcuts need an X11 display");
  auto un = call(shortcuts, "unregister", {{"shortcuts", {"Control+K"}}});
  EXPECT_TRUE(un.ok);
  auto bad = call(shortcuts, "register", {{"shortcut", "Hyper+K"}});
  EXPECT_EQ(bad.payload, "invalid shortcut Hyper+K: unknown modifier Hyper");
  auto none = call(shortcuts, "register", Json::object());
  EXPECT_EQ(none.payload, "invalid args for command register: expected shortcut or shortcuts");
  EXPECT_EQ(call(shortcuts, "is_registered", {{"shortcut", "Control+K"}}).payload, "false");
  shortcuts.on_exit();
}
