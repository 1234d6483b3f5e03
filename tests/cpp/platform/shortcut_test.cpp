/*
 * Checks how accelerator text is parsed and how the global-shortcut facility behaves with and
 * without an X display. Parsing maps names and aliases to one canonical spelling with the
 * modifiers in a fixed order, and errors quote the input and the piece that failed. With DISPLAY
 * unset, the facility still starts quickly and answers every command. With a private Xvfb server,
 * XTest is loaded at run time to inject a chord, which must reach the host as a Pressed and a
 * Released event and stop arriving once unregistered.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/facilities/shortcut/accelerator.hpp"
#include "platform/facilities/shortcut/shortcut_facility.hpp"
#include "support/sql_store_test_host.hpp"
#include "support/xvfb_server.hpp"

// Last: Xlib's macros would clash with the test framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using platform::Json;
using sqlstore_test::call;

TEST(Accelerator, ReadsModifiersAndKeys) {
  // Each pair is an input and its canonical text. CommandOrControl and CmdOrCtrl become Control,
  // Meta becomes Super and Option becomes Alt. Keys take X keysym names (Enter to Return, PageDown
  // to Next, + to plus), and modifiers come out in a fixed order with Control first.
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
  // Case does not matter for aliases or keys: both spellings parse to equal values.
  EXPECT_EQ(platform::parse_accelerator("Ctrl+K").value(), platform::parse_accelerator("control+k").value());
}

TEST(Accelerator, RefusesWhatNoKeyboardHas) {
  // The error quotes the input, which is empty in the first case, hence nothing between "shortcut"
  // and the colon. A lone modifier counts as an unknown key, function keys stop at F24, and
  // non-ASCII letters are refused.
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
  // init reports no error without a display and must return within 2 s, as the listener ends at
  // once.
  EXPECT_FALSE(shortcuts.init(host).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

  auto reg = call(shortcuts, "register", {{"shortcut", "CommandOrControl+Shift+K"}});
  ASSERT_TRUE(reg.settled);
  EXPECT_FALSE(reg.ok);
  // A shortcut that parses is refused with the display message. An unparsable one still gets its
  // parse error and no argument gets the args error, while unregister succeeds and is_registered
  // answers false.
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

namespace {

using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);

}  // namespace

// Keys grabbed on the root window reach the page as "global-shortcut" events.
TEST(GlobalShortcutFacility, GrabbedKeysArriveAsEvents) {
  // The test is skipped if libXtst cannot be loaded or no Xvfb is on the PATH.
  void* xtest = ::dlopen("libXtst.so.6", RTLD_NOW);
  if (!xtest || ::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb or libXtst missing";
  // FakeKey matches XTestFakeKeyEvent's arguments: display, keycode, press or release, and delay.
  auto fake_key = reinterpret_cast<FakeKey>(::dlsym(xtest, "XTestFakeKeyEvent"));
  ASSERT_NE(fake_key, nullptr);
  test_support::XvfbServer server;
  ASSERT_FALSE(server.display().empty());
  ::setenv("DISPLAY", server.display().c_str(), 1);

  // Another client holds Alt+F7 first.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode f7 = XKeysymToKeycode(other, XK_F7);
  // Mod1Mask is Alt; holding Alt+F7 on the root window from a second connection makes the
  // facility's grab of the same chord fail.
  XGrabKey(other, f7, Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  {
    sqlstore_test::FacilityTestHost host;
    platform::GlobalShortcutFacility shortcuts;
    ASSERT_FALSE(shortcuts.init(host).has_value());
    auto reg = call(shortcuts, "register", {{"shortcut", "CommandOrControl+Shift+K"}});
    EXPECT_TRUE(reg.ok) << reg.payload;
    // Duplicates are found on the parsed chord, so another spelling counts as the same, and the
    // message quotes the text given.
    EXPECT_EQ(call(shortcuts, "register", {{"shortcut", "ctrl+shift+k"}}).payload,
              "shortcut ctrl+shift+k is already registered");
    EXPECT_EQ(call(shortcuts, "register", {{"shortcut", "Alt+F7"}}).payload,
              "shortcut Alt+F7 is taken by another application");
    EXPECT_EQ(call(shortcuts, "is_registered", {{"shortcut", "Control+Shift+K"}}).payload, "true");

    const KeyCode ctrl = XKeysymToKeycode(other, XK_Control_L), shift = XKeysymToKeycode(other, XK_Shift_L),
                  k = XKeysymToKeycode(other, XK_k);
    // Presses Control, Shift and K, releases them in reverse order, then XSync sends the requests
    // to the server.
    auto press_chord = [&] {
      for (KeyCode key : {ctrl, shift, k}) fake_key(other, key, True, 0);
      for (KeyCode key : {k, shift, ctrl}) fake_key(other, key, False, 0);
      XSync(other, False);
    };
    press_chord();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits up to 30 s for both the press and the release event.
    while (host.events().size() < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto events = host.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "global-shortcut");
    // The payload carries the spelling given at registration, not the canonical form.
    EXPECT_EQ(events[0].second, (Json{{"shortcut", "CommandOrControl+Shift+K"}, {"state", "Pressed"}}));
    EXPECT_EQ(events[1].second, (Json{{"shortcut", "CommandOrControl+Shift+K"}, {"state", "Released"}}));

    EXPECT_TRUE(call(shortcuts, "unregister", {{"shortcut", "Control+Shift+K"}}).ok);
    press_chord();
    // After unregistering, a fixed 200 ms is allowed for any stray event before checking that none
    // was added.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(host.events().size(), 2u);
    shortcuts.on_exit();
  }
  XCloseDisplay(other);
  ::unsetenv("DISPLAY");
}
