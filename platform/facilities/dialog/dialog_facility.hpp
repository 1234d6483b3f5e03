#pragma once
// File-open, file-save and message dialogs, modal to the window "main".
// Every dialog runs on the main loop without nesting it: the answer comes from the
// dialog's response signal.
#include "platform/facility.hpp"

namespace platform {

class DialogFacility final : public Facility {
 public:
  std::string_view name() const override { return "dialog"; }
  std::optional<std::string> init(FacilityHost& host) override;
  bool handle(const std::string& command, Invocation& call) override;
  // Replaces the page's alert and confirm with the message and confirm dialogs.
  std::string page_script() const override;

 private:
  FacilityHost* host_ = nullptr;
};

}  // namespace platform
