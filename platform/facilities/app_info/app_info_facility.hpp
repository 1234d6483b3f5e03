/*
 * Answers the page's app commands from an AppInfo fixed at construction: name, version and
 * identifier each resolve to the matching string field, and any other command returns false
 * without responding.
 */
#pragma once
// The application-information commands: name, version, identifier.
#include "platform/app.hpp"
#include "platform/facility.hpp"

namespace platform {

class AppInfoFacility final : public Facility {
 public:
  explicit AppInfoFacility(AppInfo info) : info_(std::move(info)) {}
  std::string_view name() const override { return "app"; }
  bool handle(const std::string& command, Invocation& call) override {
    if (command == "name") return call.respond.resolve(Json(info_.name)), true;
    if (command == "version") return call.respond.resolve(Json(info_.version)), true;
    if (command == "identifier") return call.respond.resolve(Json(info_.identifier)), true;
    return false;
  }

 private:
  AppInfo info_;
};

}  // namespace platform
