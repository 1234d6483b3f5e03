// The window manager's close request on a private X server: the page is asked first, and the
// window closes on its answer or when the bound has passed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/close_request.hpp"
#include "platform/facilities/event/event_facility.hpp"
#include "support/sql_store_test_host.hpp"
#include "support/gtk_display.hpp"

#include <gtk/gtk.h>

using platform::Json;
using sqlstore_test::call;

namespace {

using Clock = std::chrono::steady_clock;

// Each test gets a shown window holding a web view. The destroy handler nulls window_, so tests
// detect closing with window_ == nullptr and TearDown never destroys the window twice.
class CloseOnDisplay : public test_support::GtkSuite {
 protected:
  void SetUp() override {
    GtkSuite::SetUp();
    // The base suite skips when there is no display; nothing is created then.
    if (IsSkipped()) return;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The unary + turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // needs.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<CloseOnDisplay*>(self)->window_ = nullptr;
                     }),
                     this);
    // A view that loads nothing: its key handling has no page to hand keys to.
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(GTK_WIDGET(window_));
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }

  // Runs the main context without blocking until done() holds; returns false once the limit
  // passes.
  template <class Done>
  static bool pump_until(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > end) return false;
      g_main_context_iteration(nullptr, FALSE);
    }
    return true;
  }

  // Registers a listener with handler id 7 for the close-requested event, so the request must wait
  // for the page.
  void page_listens() {
    ASSERT_TRUE(call(events_, "listen", Json{{"event", platform::kCloseRequestedEvent}, {"handler", 7}}).ok);
  }
  // Every script sent to the page is appended to scripts_, so the event name appearing there means
  // the page was asked.
  bool page_was_asked() const { return scripts_.find(platform::kCloseRequestedEvent) != std::string::npos; }

  // Offers the view a key press as the window does, and answers whether the view took it.
  bool press_key() {
    GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
    // The event takes its own reference to the window, which gdk_event_free releases below.
    key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view_))));
    key->key.keyval = GDK_KEY_a;
    key->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gboolean taken = FALSE;
    g_signal_emit_by_name(view_, "key-press-event", key, &taken);
    gdk_event_free(key);
    return taken;
  }

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string scripts_;
  // Declared after scripts_, so the string exists before the callback that appends to it.
  platform::EventFacility events_{[this](const std::string& s) { scripts_ += s; }, "__page__"};
};

}  // namespace

// With no listener the window closes within 2 seconds, though the bound is 5, and the page is
// never asked.
TEST_F(CloseOnDisplay, APageThatDoesNotListenIsNotWaitedFor) {
  platform::CloseRequest request(window_, view_, events_, std::chrono::milliseconds(5000));
  gtk_window_close(window_);
  ASSERT_TRUE(pump_until([&] { return window_ == nullptr; }, std::chrono::seconds(2)));
  EXPECT_FALSE(page_was_asked());
}

// With a listener, the window stays until the answer arrives. A second close request meanwhile
// changes nothing.
TEST_F(CloseOnDisplay, TheWindowClosesWhenThePageAnswers) {
  platform::CloseRequest request(window_, view_, events_, std::chrono::milliseconds(60000));
  page_listens();
  gtk_window_close(window_);
  ASSERT_TRUE(pump_until([&] { return page_was_asked(); }));
  EXPECT_NE(window_, nullptr);
  // A second request while the page answers changes nothing.
  gtk_window_close(window_);
  for (int i = 0; i < 20; i++) g_main_context_iteration(nullptr, FALSE);
  EXPECT_NE(window_, nullptr);
  ASSERT_TRUE(call(events_, "emit", Json{{"event", platform::kCloseAnsweredEvent}}).ok);
  // Checked straight after the emit with no pumping, so the answer closes the window within that
  // call.
  EXPECT_EQ(window_, nullptr);
}

// With a 300 ms bound and no answer, the window closes, but not before 300 ms have passed.
TEST_F(CloseOnDisplay, APageThatNeverAnswersIsWaitedForTheBoundOnly) {
  platform::CloseRequest request(window_, view_, events_, std::chrono::milliseconds(300));
  page_listens();
  const auto asked = Clock::now();
  gtk_window_close(window_);
  ASSERT_TRUE(pump_until([&] { return window_ == nullptr; }));
  EXPECT_TRUE(page_was_asked());
  EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(300));
}

// An answer that comes before any request leaves the window open.
TEST_F(CloseOnDisplay, AnAnswerWithoutARequestClosesNothing) {
  platform::CloseRequest request(window_, view_, events_, std::chrono::milliseconds(300));
  ASSERT_TRUE(call(events_, "emit", Json{{"event", platform::kCloseAnsweredEvent}}).ok);
  for (int i = 0; i < 20; i++) g_main_context_iteration(nullptr, FALSE);
  EXPECT_NE(window_, nullptr);
}

// The script sent to the page carries "keys": followed by the number of presses the view took,
// here all 3.
TEST_F(CloseOnDisplay, TheRequestSaysHowManyKeyPressesTheViewTookForThePage) {
  platform::CloseRequest request(window_, view_, events_, std::chrono::milliseconds(60000));
  page_listens();
  int taken = 0;
  for (int i = 0; i < 3; i++) taken += press_key() ? 1 : 0;
  gtk_window_close(window_);
  ASSERT_TRUE(pump_until([&] { return page_was_asked(); }));
  EXPECT_NE(scripts_.find("\"keys\":" + std::to_string(taken)), std::string::npos) << scripts_;
  EXPECT_EQ(taken, 3) << "the view takes every key for its page";
}
