#pragma once
// The permission check: which facility commands a page may send.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct PermissionEntry {
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web-view labels
  bool local = true;                  // for pages served under our own scheme
  std::vector<std::string> remote_urls;  // address patterns for remote pages
};

class PermissionSet {
 public:
  // Adds an allowed entry for a full command name ("plugin:sql|load").
  void allow(const std::string& command, PermissionEntry entry);
  void deny(const std::string& command, PermissionEntry entry);

  // The entries that let this call through; empty means refused.
  std::vector<const PermissionEntry*> check(std::string_view command, std::string_view window_label,
                                            std::string_view webview_label, bool local_page,
                                            std::string_view page_url = {}) const;

 private:
  std::unordered_map<std::string, std::vector<PermissionEntry>> allowed_;
  std::unordered_map<std::string, std::vector<PermissionEntry>> denied_;
};

// "Command {} not allowed by ACL"
std::string acl_refusal(std::string_view command);

}  // namespace platform
