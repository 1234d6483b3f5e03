#pragma once
// Desktop notifications through the session bus's notification service.
#include <functional>
#include <string>

#include "platform/facility.hpp"

namespace platform {

// True when a session bus can be reached without starting one: an address in
// DBUS_SESSION_BUS_ADDRESS or the "bus" socket in XDG_RUNTIME_DIR.
bool session_bus_configured(const std::function<const char*(const char*)>& getenv_fn);

class NotificationFacility final : public Facility {
 public:
  std::string_view name() const override { return "notification"; }
  bool handle(const std::string& command, Invocation& call) override;
  // Replaces the page's notification object with one that forwards to "notify".
  std::string page_script() const override;
};

}  // namespace platform
