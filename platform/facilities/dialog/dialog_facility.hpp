#pragma once
// File-open, file-save and message dialogs, modal to the application's main window.
// Every dialog runs on the main loop without nesting it: the answer comes from the
// dialog's response signal.
#include <string>

#include "platform/facility.hpp"

namespace platform {

class DialogFacility final : public Facility {
 public:
  // Dialogs are modal to the open window labelled `parent_label`.
  explicit DialogFacility(std::string parent_label) : parent_label_(std::move(parent_label)) {}

  std::string_view name() const override { return "dialog"; }
  std::optional<std::string> init(FacilityHost& host) override;
  bool handle(const std::string& command, Invocation& call) override;
  // Replaces the page's alert and confirm with the message and confirm dialogs.
  std::string page_script() const override;

 private:
  std::string parent_label_;
  FacilityHost* host_ = nullptr;  // the application's; outlives this facility
};

}  // namespace platform
