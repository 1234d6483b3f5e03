#pragma once
// The window manager's close request asks the page first: the page hears
// "window-close-requested" and the window closes when it answers
// "window-close-answered", or when the wait's bound has passed, whichever comes
// first. A page that does not listen is not waited for.
//
// The web view hands key presses to the page one at a time, so keys typed while the page is
// busy still wait in this process when the close comes. The request says how many key presses
// the view has taken for the page since it loaded (`keys`), so the page can let them arrive first.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>

#include <chrono>

#include "platform/facilities/event/event_facility.hpp"

namespace platform {

inline constexpr const char* kCloseRequestedEvent = "window-close-requested";
inline constexpr const char* kCloseAnsweredEvent = "window-close-answered";

class CloseRequest {
 public:
  // Main thread. `window` must outlive this object or be destroyed before it (it is watched).
  // `view` is the window's own web view.
  CloseRequest(GtkWindow* window, WebKitWebView* view, EventFacility& events, std::chrono::milliseconds bound);
  ~CloseRequest();
  CloseRequest(const CloseRequest&) = delete;
  CloseRequest& operator=(const CloseRequest&) = delete;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_key_offered(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_key_handed_back(GtkWidget*, GdkEvent*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  void close();

  GtkWindow* window_;
  WebKitWebView* view_;  // owned by `window_`, valid while it is
  std::int64_t keys_ = 0;
  EventFacility& events_;
  std::chrono::milliseconds bound_;
  guint timer_ = 0;
  bool asked_ = false;
  gulong delete_handler_ = 0;
  gulong destroy_handler_ = 0;
  gulong key_handler_ = 0;
  gulong key_back_handler_ = 0;
  gulong load_handler_ = 0;
};

}  // namespace platform
