/*
 * Sends a page's call by its name: names without "plugin:" go to the host handler, others pass the
 * permission check and go to the facility named before '|'. route wraps deliver so a throwing
 * target still gets an answer.
 */
#include "platform/router.hpp"

#include "platform/guarded.hpp"

namespace platform {

std::string not_found(std::string_view command) { return "Command " + std::string(command) + " not found"; }

Router::Router(const PermissionSet& permissions, std::function<bool(Invocation&)> host_handler)
    : permissions_(permissions), host_handler_(std::move(host_handler)) {}

void Router::add(Facility* facility) { facilities_.push_back(facility); }

void Router::route(Invocation& call, const CallSource& source) const {
  answer_guarded(call, [&](Invocation& c) { deliver(c, source); });
}

void Router::deliver(Invocation& call, const CallSource& source) const {
  constexpr std::string_view kPrefix = "plugin:";
  const std::string& name = call.name;
  if (name.rfind(kPrefix, 0) != 0) {
    // Host commands carry no permission entries: only our own page may send them.
    if (!source.local_page) return call.respond.reject(acl_refusal(name));
    if (!host_handler_ || !host_handler_(call)) call.respond.reject(not_found(name));
    return;
  }
  // An empty check result refuses the call before its name is split.
  if (permissions_.check(name, source.window_label, source.webview_label, source.local_page, source.page_url)
          .empty())
    return call.respond.reject(acl_refusal(name));
  std::string_view rest = std::string_view(name).substr(kPrefix.size());
  auto bar = rest.find('|');
  // Example: "plugin:fs|read" gives facility "fs" and command "read"; "plugin:fs" without a bar is
  // not found.
  if (bar == std::string_view::npos) return call.respond.reject(not_found(name));
  std::string_view facility_name = rest.substr(0, bar);
  std::string command(rest.substr(bar + 1));
  for (Facility* f : facilities_)
    if (f->name() == facility_name) {
      // The first facility with that name wins; handle answering false means it has no such
      // command.
      if (!f->handle(command, call)) call.respond.reject(not_found(name));
      return;
    }
  call.respond.reject(not_found(name));
}

}  // namespace platform
