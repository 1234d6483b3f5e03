#pragma once
// The GTK window of a configured label with its web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/gobject_ptr.hpp"

namespace platform {

struct WebWindow {
  std::string label;
  GtkWindow* window = nullptr;    // owned by GTK; destroyed when closed
  WebKitWebView* view = nullptr;  // owned by `window`, its container
  GObjectPtr<WebKitUserContentManager> content;  // one per view: messages don't name their sender
};

// Creates the window and its view, adds `scripts` to our own pages (those of
// `origin`) at document start (top frame only) and loads `start_uri`. Without
// `composited` the view never uses accelerated compositing.
Result<WebWindow> create_web_window(const WindowConfig& config, WebKitWebContext* context, const std::string& origin,
                                    const std::vector<std::string>& scripts, const std::string& start_uri,
                                    bool controlled_by_automation, bool composited);

}  // namespace platform
