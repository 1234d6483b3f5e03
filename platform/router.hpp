#pragma once
// Where a page's call goes: facility commands after the permission check,
// host commands to the host's handler. Plain C++, runs on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/acl.hpp"
#include "platform/facility.hpp"
#include "platform/invocation.hpp"

namespace platform {

// Who sent a call: the calling window and whether its page is one of ours.
struct CallSource {
  std::string window_label;
  std::string webview_label;
  bool local_page = false;
  std::string page_url;
};

class Router {
 public:
  Router(const PermissionSet& permissions, std::function<bool(Invocation&)> host_handler);
  void add(Facility* facility);  // kept in registration order, not owned
  const std::vector<Facility*>& facilities() const { return facilities_; }

  // Answers every call exactly once: through its target, or with a refusal;
  // a target that throws is answered "internal error: ...".
  void route(Invocation& call, const CallSource& source) const;

 private:
  void deliver(Invocation& call, const CallSource& source) const;
  const PermissionSet& permissions_;
  std::function<bool(Invocation&)> host_handler_;
  std::vector<Facility*> facilities_;  // owned by the application, which outlives the router
};

// "Command {} not found"
std::string not_found(std::string_view command);

}  // namespace platform
