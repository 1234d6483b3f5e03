#pragma once
// The page's downloads (a link with a download name): each is saved in the download folder
// the web view would use (the desktop's, else the home folder) under the first free name,
// never over a file already there, and the page hears where it went.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/invocation.hpp"

namespace platform {

// Events to the page: {"path"} when a download is in place; {"name", "error"} when it failed.
inline constexpr const char* kDownloadFinishedEvent = "download-finished";
inline constexpr const char* kDownloadFailedEvent = "download-failed";

using DownloadNotice = std::function<void(const std::string& event, const Json& payload)>;

// Decides the destination of every download of `context`'s views; `notice` runs on the main thread.
void save_downloads_under_free_names(WebKitWebContext* context, DownloadNotice notice);

}  // namespace platform
