#pragma once
// File-system access under an empty scope: no path may be touched, so every
// command refuses. The commands exist so that allowed calls get a clear answer.
#include "platform/facility.hpp"

namespace platform {

class FsFacility final : public Facility {
 public:
  std::string_view name() const override { return "fs"; }
  bool handle(const std::string& command, Invocation& call) override;
};

}  // namespace platform
