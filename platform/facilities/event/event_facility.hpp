#pragma once
// The page's event system: listeners registered by the page, events from the
// page or from the native side delivered to them.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/facility.hpp"

namespace platform {

class EventFacility final : public Facility {
 public:
  // `run_in_pages` evaluates a script in our pages (main thread), whose page API
  // object is `window[api_global]`.
  EventFacility(std::function<void(const std::string& script)> run_in_pages, std::string api_global);

  std::string_view name() const override { return "event"; }
  bool handle(const std::string& command, Invocation& call) override;

  // Any thread: delivers `payload` to every listener of `event`.
  void emit(const std::string& event, const Json& payload);
  // A page (re)load drops the listeners of the page that went away.
  void forget_listeners();
  // Whether a page listens to `event` now.
  bool has_listeners(const std::string& event);
  // Main thread: `fn` runs on the main thread whenever a page emits `event`.
  void on_page_event(const std::string& event, std::function<void()> fn);

 private:
  struct Listener {
    std::int64_t id;
    std::int64_t handler;  // the page's callback id
  };
  void deliver(const std::string& event, const Json& payload);

  std::function<void(const std::string&)> run_in_pages_;
  std::string api_;  // "window[...]" as script text
  std::mutex mutex_;
  std::map<std::string, std::vector<Listener>> listeners_;
  std::map<std::string, std::vector<std::function<void()>>> native_listeners_;  // main thread only
  std::int64_t next_id_ = 1;
};

}  // namespace platform
