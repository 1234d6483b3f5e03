#include "platform/close_request.hpp"

#include "platform/log.hpp"

namespace platform {

CloseRequest::CloseRequest(GtkWindow* window, WebKitWebView* view, EventFacility& events,
                           std::chrono::milliseconds bound)
    : window_(window), view_(view), events_(events), bound_(bound) {
  delete_handler_ = g_signal_connect(window_, "delete-event", G_CALLBACK(&CloseRequest::on_delete), this);
  destroy_handler_ = g_signal_connect(window_, "destroy", G_CALLBACK(&CloseRequest::on_destroy), this);
  // The view takes a key for the page in its own handler and stops the signal there. A key the
  // page did not use comes back from the view through the window a second time, and then the view
  // lets the signal go on to the handler run last: that one takes the second count back.
  key_handler_ = g_signal_connect(view_, "key-press-event", G_CALLBACK(&CloseRequest::on_key_offered), this);
  key_back_handler_ =
      g_signal_connect_after(view_, "key-press-event", G_CALLBACK(&CloseRequest::on_key_handed_back), this);
  load_handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(&CloseRequest::on_load_changed), this);
  events_.on_page_event(kCloseAnsweredEvent, [this] {
    if (asked_) close();
  });
}

CloseRequest::~CloseRequest() {
  if (timer_) g_source_remove(timer_);
  if (window_) {
    g_signal_handler_disconnect(window_, delete_handler_);
    g_signal_handler_disconnect(window_, destroy_handler_);
    g_signal_handler_disconnect(view_, key_handler_);
    g_signal_handler_disconnect(view_, key_back_handler_);
    g_signal_handler_disconnect(view_, load_handler_);
  }
}

gboolean CloseRequest::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<CloseRequest*>(self);
  // A second request while the page is still answering waits for the same bound.
  if (me->asked_) return TRUE;
  if (!me->events_.has_listeners(kCloseRequestedEvent)) return FALSE;
  me->asked_ = true;
  me->events_.emit(kCloseRequestedEvent, Json{{"keys", me->keys_}});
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

gboolean CloseRequest::on_key_offered(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<CloseRequest*>(self)->keys_++;
  return FALSE;
}

gboolean CloseRequest::on_key_handed_back(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<CloseRequest*>(self)->keys_--;
  return FALSE;
}

void CloseRequest::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // A new page counts its keys from its own start.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<CloseRequest*>(self)->keys_ = 0;
}

void CloseRequest::close() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace platform
