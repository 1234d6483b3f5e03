#include "platform/close_request.hpp"

#include "platform/log.hpp"

namespace platform {

CloseRequest::CloseRequest(GtkWindow* window, EventFacility& events, std::chrono::milliseconds bound)
    : window_(window), events_(events), bound_(bound) {
  delete_handler_ = g_signal_connect(window_, "delete-event", G_CALLBACK(&CloseRequest::on_delete), this);
  destroy_handler_ = g_signal_connect(window_, "destroy", G_CALLBACK(&CloseRequest::on_destroy), this);
  events_.on_page_event(kCloseAnsweredEvent, [this] {
    if (asked_) close();
  });
}

CloseRequest::~CloseRequest() {
  if (timer_) g_source_remove(timer_);
  if (window_) {
    g_signal_handler_disconnect(window_, delete_handler_);
    g_signal_handler_disconnect(window_, destroy_handler_);
  }
}

gboolean CloseRequest::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<CloseRequest*>(self);
  // A second request while the page is still answering waits for the same bound.
  if (me->asked_) return TRUE;
  if (!me->events_.has_listeners(kCloseRequestedEvent)) return FALSE;
  me->asked_ = true;
  me->events_.emit(kCloseRequestedEvent, Json(nullptr));
  me->timer_ = g_timeout_add(
      static_cast<guint>(me->bound_.count()),
      [](gpointer p) -> gboolean {
        auto* request = static_cast<CloseRequest*>(p);
        request->timer_ = 0;
        log_line("the page did not answer the close request in time; closing");
        request->close();
        return G_SOURCE_REMOVE;
      },
      me);
  return TRUE;
}

void CloseRequest::on_destroy(GtkWidget*, gpointer self) {
  auto* me = static_cast<CloseRequest*>(self);
  if (me->timer_) g_source_remove(me->timer_);
  me->timer_ = 0;
  me->window_ = nullptr;
}

void CloseRequest::close() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace platform
