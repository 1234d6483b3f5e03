/*
 * Checks the notification facility without a desktop. Permission queries answer granted. Notify
 * fails with an error when no session bus can be found, rather than starting one.
 * session_bus_configured decides whether a bus exists from a lookup function, which lets the last
 * test feed it a map instead of the process environment.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/facilities/notification/notification_facility.hpp"
#include "support/sql_store_test_host.hpp"

using platform::Json;
using sqlstore_test::call;
using sqlstore_test::TempXdg;

TEST(NotificationFacility, PermissionIsGranted) {
  platform::NotificationFacility n;
  EXPECT_EQ(call(n, "is_permission_granted", Json::object()).payload, "true");
  EXPECT_EQ(call(n, "request_permission", Json::object()).payload, "\"granted\"");
}

TEST(NotificationFacility, NotifyWithoutSessionBusIsAnErrorNotALaunchedBus) {
  // With the address unset and the runtime folder empty, neither route can find a bus. The call
  // settles as a failure.
  TempXdg dir;  // an empty runtime folder: no bus socket in it
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", dir.root().c_str(), 1);
  platform::NotificationFacility n;
  auto a = call(n, "notify", {{"options", {{"title", "Focus"}, {"body", "Time is up"}}}});
  ASSERT_TRUE(a.settled);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, "notification failed: no session bus");
}

// With no variables the answer is false, and a runtime folder without a "bus" socket is still
// false. Binding a Unix socket at that path makes it true. An empty address counts as unset, while
// a non-empty one is enough by itself.
TEST(NotificationFacility, SessionBusIsFoundByAddressOrRuntimeSocket) {
  TempXdg dir;
  std::map<std::string, std::string> env;
  auto lookup = [&env](const char* key) -> const char* {
    auto it = env.find(key);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  EXPECT_FALSE(platform::session_bus_configured(lookup));
  env["XDG_RUNTIME_DIR"] = dir.root().string();
  EXPECT_FALSE(platform::session_bus_configured(lookup));

  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = (dir.root() / "bus").string();
  // sun_path has a fixed size, and the zeroed struct supplies the terminating null after the copy.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::copy(path.begin(), path.end(), addr.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_TRUE(platform::session_bus_configured(lookup));
  ::close(fd);

  env.clear();
  env["DBUS_SESSION_BUS_ADDRESS"] = "";
  EXPECT_FALSE(platform::session_bus_configured(lookup));
  env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/run/user/0/bus";
  EXPECT_TRUE(platform::session_bus_configured(lookup));
}
