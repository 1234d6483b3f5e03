#pragma once
// Global keyboard shortcuts on X11: keys grabbed on the root window by a listener
// thread with a display connection of its own; presses reach the page as the event
// "global-shortcut" with {shortcut, state}.
#include <memory>

#include "platform/facility.hpp"

namespace platform {

class GlobalShortcutFacility final : public Facility {
 public:
  GlobalShortcutFacility();
  ~GlobalShortcutFacility() override;

  std::string_view name() const override { return "global-shortcut"; }
  // Starts the listener thread; without an X display it ends at once and nothing fails.
  std::optional<std::string> init(FacilityHost& host) override;
  bool handle(const std::string& command, Invocation& call) override;
  void on_exit() override;

  struct Listener;

 private:
  std::unique_ptr<Listener> listener_;
};

}  // namespace platform
