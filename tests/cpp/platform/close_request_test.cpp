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

class CloseOnDisplay : public test_support::GtkSuite {
 protected:
  void SetUp() override {
    GtkSuite::SetUp();
    if (IsSkipped()) return;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<CloseOnDisplay*>(self)->window_ = nullptr;
                     }),
                     this);
    gtk_widget_show(GTK_WIDGET(window_));
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }

  template <class Done>
  static bool pump_until(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > end) return false;
      g_main_context_iteration(nullptr, FALSE);
    }
    return true;
  }

  void page_listens() {
    ASSERT_TRUE(call(events_, "listen", Json{{"event", platform::kCloseRequestedEvent}, {"handler", 7}}).ok);
  }
  bool page_was_asked() const { return scripts_.find(platform::kCloseRequestedEvent) != std::string::npos; }

  GtkWindow* window_ = nullptr;
  std::string scripts_;
  platform::EventFacility events_{[this](const std::string& s) { scripts_ += s; }, "__page__"};
};

}  // namespace

TEST_F(CloseOnDisplay, APageThatDoesNotListenIsNotWaitedFor) {
  platform::CloseRequest request(window_, events_, std::chrono::milliseconds(5000));
  gtk_window_close(window_);
  ASSERT_TRUE(pump_until([&] { return window_ == nullptr; }, std::chrono::seconds(2)));
  EXPECT_FALSE(page_was_asked());
}

TEST_F(CloseOnDisplay, TheWindowClosesWhenThePageAnswers) {
  platform::CloseRequest request(window_, events_, std::chrono::milliseconds(60000));
  page_listens();
  gtk_window_close(window_);
  ASSERT_TRUE(pump_until([&] { return page_was_asked(); }));
  EXPECT_NE(window_, nullptr);
  // A second request while the page answers changes nothing.
  gtk_window_close(window_);
  for (int i = 0; i < 20; i++) g_main_context_iteration(nullptr, FALSE);
  EXPECT_NE(window_, nullptr);
  ASSERT_TRUE(call(events_, "emit", Json{{"event", platform::kCloseAnsweredEvent}}).ok);
  EXPECT_EQ(window_, nullptr);
}

TEST_F(CloseOnDisplay, APageThatNeverAnswersIsWaitedForTheBoundOnly) {
  platform::CloseRequest request(window_, events_, std::chrono::milliseconds(300));
  page_listens();
  const auto asked = Clock::now();
  gtk_window_close(window_);
  ASSERT_TRUE(pump_until([&] { return window_ == nullptr; }));
  EXPECT_TRUE(page_was_asked());
  EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(300));
}

TEST_F(CloseOnDisplay, AnAnswerWithoutARequestClosesNothing) {
  platform::CloseRequest request(window_, events_, std::chrono::milliseconds(300));
  ASSERT_TRUE(call(events_, "emit", Json{{"event", platform::kCloseAnsweredEvent}}).ok);
  for (int i = 0; i < 20; i++) g_main_context_iteration(nullptr, FALSE);
  EXPECT_NE(window_, nullptr);
}
