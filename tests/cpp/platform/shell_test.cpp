/*
 * Checks which addresses the shell facility's open command accepts and how it launches them. The
 * rule itself is called directly: against fixed lists, against a regular expression over thousands
 * of built addresses, and on multi-megabyte input. Facility calls go through the test host's call
 * helper and are checked for the settled flag, the ok flag and the exact text. This covers the
 * byte limit checked before the rule, argument errors and unknown commands. The final case writes
 * a desktop entry and mimeapps.list under a temporary XDG root and starts the open with
 * start_call. It then pumps the GLib main context until the answer comes and reads what the
 * handler recorded.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/facilities/shell/open_rule.hpp"
#include "platform/facilities/shell/shell_facility.hpp"
#include "support/sql_store_test_host.hpp"

using platform::Json;
using sqlstore_test::call;
using sqlstore_test::read_file;
using sqlstore_test::start_call;
using sqlstore_test::TempXdg;

TEST(ShellOpenRule, AcceptsWebMailAndTelephoneAddresses) {
  for (const char* address : {"https://ollama.com/download", "http://example.org", "https://ab", "mailto:me@example.org",
                              "tel:0123456", "https://localhost:8080/x?y=1#z", "http://a_b"}) {
    EXPECT_TRUE(platform::shell_open_allowed(address)) << address;
  }
}

TEST(ShellOpenRule, RefusesEverythingElse) {
  // "tel:+123" fails because "+" is not a word character; upper case and a leading space fail
  // because the scheme must begin the text exactly.
  for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "https://",
                              "https://a",        // the word and at least one more character are needed
                              "https:///etc",     // no word after the slashes
                              "HTTPS://EXAMPLE.ORG", "mailto:", "tel:+123", " https://example.org",
                              "data:text/html,x", "sms:123", "/usr/bin/xterm", "https//example.org"}) {
    EXPECT_FALSE(platform::shell_open_allowed(address)) << address;
  }
}

// The rule was once this pattern, searched with std::regex; the scan must answer as it did.
// Short texts only: the matcher recurses once per character.
TEST(ShellOpenRule, AnswersAsThePatternItReplacedDid) {
  // In ECMAScript mode "." matches no line terminator, which is why the pieces include "\n", "\r"
  // and "\r\n", and \w covers only ASCII letters, digits and "_", which is why "é" and "\xff" are
  // included.
  const std::regex old_rule(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)", std::regex::ECMAScript);
  const std::vector<std::string> heads = {"", "mailto:", "tel:", "http://", "https://", "http:/", "https:",
                                          "Mailto:", "telx:", "https//", "ftp://", " http://", "mailto:tel:"};
  const std::vector<std::string> pieces = {"", "a", "Z", "9", "_", "-", ".", "\n", "\r", std::string(1, '\0'),
                                           "\xc3\xa9", "\t", " ", "/", "ab", "a\n", "a\r\n", "_x", "\xff"};
  // 13 heads × 19 × 19 × 3 endings give 14079 addresses.
  std::size_t cases = 0;
  for (const auto& head : heads)
    for (const auto& first : pieces)
      for (const auto& second : pieces)
        for (const auto& third : {std::string(), std::string("x"), std::string("\n")}) {
          const std::string address = head + first + second + third;
          EXPECT_EQ(platform::shell_open_allowed(address), std::regex_search(address, old_rule)) << address;
          ++cases;
        }
  // Guards against the loops silently producing too few addresses.
  EXPECT_GT(cases, 10000u);
}

// Long addresses are answered by the length check, and the scan alone stays cheap on them too.
TEST(ShellOpenRule, LongAddressesAreScannedWithoutDepth) {
  // 4u << 20 is 4194304 filler bytes, about 4 MiB.
  const std::string long_address = "https://example.org/" + std::string(4u << 20, 'a');
  EXPECT_TRUE(platform::shell_open_allowed(long_address));
  EXPECT_FALSE(platform::shell_open_allowed("file:///" + std::string(4u << 20, 'a')));
}

TEST(ShellFacility, AddressLongerThanTheLimitIsRefusedWithItsLength) {
  platform::ShellFacility shell;
  for (std::size_t size : {std::size_t{32769}, std::size_t{100} * 1000, std::size_t{1000} * 1000}) {
    const std::string address = "https://example.org/" + std::string(size - 20, 'a');
    auto a = call(shell, "open", {{"path", address}});
    ASSERT_TRUE(a.settled);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.payload, "address too long to be opened: " + std::to_string(size) + " bytes, at most 32768");
  }
  // At the limit the rule decides: a foreign scheme is refused by it, not by the length.
  const std::string foreign = "file:///" + std::string(platform::kMaxOpenAddressBytes - 8, 'a');
  ASSERT_EQ(foreign.size(), 32768u);
  EXPECT_EQ(call(shell, "open", {{"path", foreign}}).payload, "address not allowed to be opened: " + foreign);
}

TEST(ShellFacility, RefusedAddressIsAnsweredWithoutOpeningAnything) {
  platform::ShellFacility shell;
  auto a = call(shell, "open", {{"path", "file:///etc/passwd"}});
  ASSERT_TRUE(a.settled);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, "address not allowed to be opened: file:///etc/passwd");
}

TEST(ShellFacility, ArgumentErrorsAndUnknownCommands) {
  platform::ShellFacility shell;
  // A missing key and a wrong type give different messages; the type message is matched only as a
  // substring of the payload.
  auto missing = call(shell, "open", Json::object());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.payload,
            "invalid args `path` for command `plugin:shell|open`: command plugin:shell|open missing required key path");
  auto number = call(shell, "open", {{"path", 5}});
  EXPECT_FALSE(number.ok);
  EXPECT_NE(number.payload.find("invalid type: integer `5`, expected a string"), std::string::npos) << number.payload;
  // "execute" is no command of this facility and gets the router's not-found wording.
  EXPECT_EQ(call(shell, "execute", Json::object()).payload, "Command plugin:shell|execute not found");
}

// The desktop's default handler is found through the XDG folders: a temporary
// mimeapps.list names a .desktop file whose program records the address it was given.
TEST(ShellFacility, OpensAllowedAddressThroughTheDefaultHandler) {
  // The session bus address names a socket that does not exist and DISPLAY is removed, so nothing
  // from a running desktop session takes part.
  TempXdg xdg;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-quorvane-test-bus", 1);
  ::unsetenv("DISPLAY");
  const auto apps = xdg.root() / "data" / "applications";
  std::filesystem::create_directories(apps);
  std::filesystem::create_directories(xdg.root() / "config");
  const auto record = xdg.root() / "opened.txt";
  const auto program = xdg.root() / "record.sh";
  // The handler script appends its first argument as one line to opened.txt on each launch; mode
  // 0755 makes it runnable.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
  ::chmod(program.c_str(), 0755);
  // %u hands over the address as one argument. The entry claims http, https and mailto, and
  // mimeapps.list makes it the default for https and mailto.
  std::ofstream(apps / "quorvane-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << program.string()
      << " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n";
  std::ofstream(xdg.root() / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=quorvane-recorder.desktop\n"
      << "x-scheme-handler/mailto=quorvane-recorder.desktop\n";

  platform::ShellFacility shell;
  // Never through a shell: the command substitution must stay text.
  const auto injected = xdg.root() / "injected";
  const std::string address = "https://example.org/a?c=$(touch " + injected.string() + ")";
  auto future = start_call(shell, "open", {{"path", address}});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Iterates the default GLib main context without blocking, every 5 ms, until the answer's future
  // is ready or 15 s have passed.
  while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE), std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(future.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  auto a = future.get();
  EXPECT_TRUE(a.ok) << a.payload;
  // A successful open answers JSON null.
  EXPECT_EQ(a.payload, "null");
  std::string opened;
  // The handler is a separate process, so its record can appear after the answer; poll until the
  // file has content or the same deadline passes.
  while (std::chrono::steady_clock::now() < deadline && (opened = read_file(record)).empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(opened, address + "\n");
  // The $(touch …) text reached the handler unexpanded, and the injected file was never created.
  EXPECT_FALSE(std::filesystem::exists(injected));
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
