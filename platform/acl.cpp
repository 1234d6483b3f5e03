/*
 * Decides which permission entries let a page's command through. Entries are stored per full
 * command name in two maps, one of denials and one of allowances. check looks at denials first:
 * any denial whose page condition matches refuses the call outright, whatever the window or
 * web-view labels. Otherwise it collects pointers to every allowed entry whose page condition and
 * labels both match.
 */
#include "platform/acl.hpp"

#include <glib.h>

namespace platform {
namespace {

// GLib's simple glob understands only * and ?, and needs zero-terminated text, hence the copy of
// the view.
bool glob_any(const std::vector<std::string>& patterns, std::string_view label) {
  std::string l(label);
  for (const auto& p : patterns)
    if (g_pattern_match_simple(p.c_str(), l.c_str())) return true;
  return false;
}

bool page_matches(const PermissionEntry& e, bool local_page, std::string_view url) {
  // A local page is judged only by the entry's local flag, and its address is ignored; a remote
  // page with an empty address matches nothing.
  if (local_page) return e.local;
  return !url.empty() && glob_any(e.remote_urls, url);
}

bool entry_matches(const PermissionEntry& e, std::string_view window, std::string_view webview, bool local,
                   std::string_view url) {
  // Labels match when either the web-view or the window patterns accept them, but the page
  // condition must hold as well.
  return page_matches(e, local, url) && (glob_any(e.webviews, webview) || glob_any(e.windows, window));
}

}  // namespace

void PermissionSet::allow(const std::string& command, PermissionEntry entry) {
  allowed_[command].push_back(std::move(entry));
}

void PermissionSet::deny(const std::string& command, PermissionEntry entry) {
  denied_[command].push_back(std::move(entry));
}

std::vector<const PermissionEntry*> PermissionSet::check(std::string_view command, std::string_view window_label,
                                                         std::string_view webview_label, bool local_page,
                                                         std::string_view page_url) const {
  std::string key(command);
  if (auto d = denied_.find(key); d != denied_.end())
    for (const auto& e : d->second)
      if (page_matches(e, local_page, page_url)) return {};
  std::vector<const PermissionEntry*> matching;
  if (auto a = allowed_.find(key); a != allowed_.end())
    for (const auto& e : a->second)
      if (entry_matches(e, window_label, webview_label, local_page, page_url)) matching.push_back(&e);
  // The pointers point into the allowed vectors; a later allow for the same command may reallocate
  // that vector and leave them dangling.
  return matching;
}

std::string acl_refusal(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace platform
