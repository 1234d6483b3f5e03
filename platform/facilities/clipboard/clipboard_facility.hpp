#pragma once
// Plain-text access to the desktop's clipboard (the CLIPBOARD selection).
#include "platform/facility.hpp"

namespace platform {

class ClipboardFacility final : public Facility {
 public:
  std::string_view name() const override { return "clipboard-manager"; }
  bool handle(const std::string& command, Invocation& call) override;
};

}  // namespace platform
