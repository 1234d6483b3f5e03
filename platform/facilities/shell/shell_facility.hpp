#pragma once
// Opens web, mail and telephone addresses with the desktop's default handler.
#include "platform/facility.hpp"

namespace platform {

class ShellFacility final : public Facility {
 public:
  std::string_view name() const override { return "shell"; }
  bool handle(const std::string& command, Invocation& call) override;
  // The link interceptor: external links with target "_blank" go to "open".
  std::string page_script() const override;
};

}  // namespace platform
