/*
 * Checks what the fs facility refuses, using the test host's call helper. Every path command
 * rejects each path tried (absolute, relative, empty or a folder) with a forbidden-path message
 * that quotes the path. Commands on resource ids find nothing open. A missing path key is an
 * argument error naming the full command, and commands the facility lacks are not found.
 */
#include <gtest/gtest.h>

#include "platform/facilities/fs/fs_facility.hpp"
#include "support/sql_store_test_host.hpp"

using platform::Json;
using sqlstore_test::call;

TEST(FsFacility, EveryPathCommandRefusesThePath) {
  platform::FsFacility fs;
  for (const char* command : {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file",
                              "read_text_file_lines", "write_file"}) {
    for (const char* path : {"/etc/passwd", "relative/notes.md", "", "/tmp"}) {
      // The path is refused even when a base directory option comes with it.
      auto a = call(fs, command, {{"path", path}, {"options", {{"baseDir", 8}}}});
      ASSERT_TRUE(a.settled) << command;
      EXPECT_FALSE(a.ok) << command;
      EXPECT_EQ(a.payload, std::string("forbidden path: ") + path) << command;
    }
  }
}

TEST(FsFacility, ResourceCommandsFindNothingOpen) {
  platform::FsFacility fs;
  for (const char* command : {"read_text_file_lines_next", "write"}) {
    auto a = call(fs, command, {{"rid", 3}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.payload, "resource id 3 is not open") << command;
  }
}

// The message names both the missing key and the plugin-qualified command.
TEST(FsFacility, MissingPathIsAnArgumentError) {
  platform::FsFacility fs;
  auto a = call(fs, "read_file", Json::object());
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload,
            "invalid args `path` for command `plugin:fs|read_file`: command plugin:fs|read_file missing required key path");
}

TEST(FsFacility, CommandsOutsideTheTenAreNotHere) {
  platform::FsFacility fs;
  for (const char* command : {"remove", "rename", "copy_file", "stat"}) {
    // Unregistered commands answer with a not-found message built from the plugin-qualified name.
    EXPECT_EQ(call(fs, command, {{"path", "/tmp"}}).payload, std::string("Command plugin:fs|") + command + " not found");
  }
}
