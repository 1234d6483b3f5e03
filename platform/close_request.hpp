#pragma once
// The window manager's close request asks the page first: the page hears
// "window-close-requested" and the window closes when it answers
// "window-close-answered", or when the wait's bound has passed, whichever comes
// first. A page that does not listen is not waited for.
#include <gtk/gtk.h>

#include <chrono>

#include "platform/facilities/event/event_facility.hpp"

namespace platform {

inline constexpr const char* kCloseRequestedEvent = "window-close-requested";
inline constexpr const char* kCloseAnsweredEvent = "window-close-answered";

class CloseRequest {
 public:
  // Main thread. `window` must outlive this object or be destroyed before it (it is watched).
  CloseRequest(GtkWindow* window, EventFacility& events, std::chrono::milliseconds bound);
  ~CloseRequest();
  CloseRequest(const CloseRequest&) = delete;
  CloseRequest& operator=(const CloseRequest&) = delete;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  void close();

  GtkWindow* window_;
  EventFacility& events_;
  std::chrono::milliseconds bound_;
  guint timer_ = 0;
  bool asked_ = false;
  gulong delete_handler_ = 0;
  gulong destroy_handler_ = 0;
};

}  // namespace platform
