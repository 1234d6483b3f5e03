// The dialogs on a private X server: what the user sees and what each answer becomes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/facilities/dialog/dialog_facility.hpp"
#include "support/sql_store_test_host.hpp"
#include "support/gtk_display.hpp"

#include <gtk/gtk.h>

using platform::Json;
using sqlstore_test::Answer;
using sqlstore_test::start_call;

namespace {

// Stands in for the app's window host: only the label "main" resolves to a window, the test's main
// window, and every other label gives null. It has no config or data folder, and it drops every
// emitted event.
class DisplayHost final : public platform::FacilityHost {
 public:
  platform::Runtime& runtime() override { return platform::Runtime::instance(); }
  std::optional<std::filesystem::path> app_config_dir() const override { return std::nullopt; }
  std::optional<std::filesystem::path> app_data_dir() const override { return std::nullopt; }
  void emit(const std::string&, const Json&) override {}
  // The facility is built with the label "main", so this lookup gives the parent that the tests
  // compare against gtk_window_get_transient_for.
  GtkWindow* window(const std::string& label) override { return label == "main" ? main : nullptr; }
  GtkWindow* main = nullptr;
};

// Each test opens a visible, titled main window and initialises the dialog facility against the
// host. It then drives GTK's default main context by hand, because dialog answers only arrive
// while that loop runs.
class DialogOnDisplay : public test_support::GtkSuite {
 protected:
  void SetUp() override {
    GtkSuite::SetUp();
    // When the base suite skipped the test (no display), no widget may be created.
    if (IsSkipped()) return;
    host_.main = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(host_.main, "Main Window");
    gtk_widget_show(GTK_WIDGET(host_.main));
    // The test counts any value that init returns as a failure.
    ASSERT_FALSE(dialog_.init(host_).has_value());
  }
  void TearDown() override {
    // A test that already destroyed the main window sets it to null, so it is not destroyed twice.
    // The drain after it lets pending destruction finish before the next test.
    if (host_.main) gtk_widget_destroy(GTK_WIDGET(host_.main));
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }

  // Runs the main loop until `done` holds; a busy machine may take long, so the limit is generous.
  template <class Done>
  static bool pump_until(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    // The iteration passes FALSE and never blocks, so this spins. The deadline is checked before
    // each turn, and a timeout returns false instead of hanging the suite.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      g_main_context_iteration(nullptr, FALSE);
    }
    return true;
  }
  // The dialog window that the call opened (transient for the main window).
  GtkWindow* shown_dialog() {
    GtkWindow* found = nullptr;
    // Rescans the toplevels on every turn of the loop, because the dialog appears only after the
    // loop has run. When several visible dialogs exist, the last one in the list wins. A timeout
    // leaves the result null.
    pump_until([&] {
      GList* all = gtk_window_list_toplevels();
      for (GList* l = all; l; l = l->next)
        if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_WINDOW(l->data);
      g_list_free(all);
      return found != nullptr;
    });
    return found;
  }
  static Answer answer(std::future<Answer>& f) {
    // Polls the future with a zero wait while pumping, since a blocking get would stop the very
    // loop that delivers the response. A timeout gives a failed Answer carrying "no answer"
    // instead.
    if (!pump_until([&] { return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }))
      return Answer{false, "no answer", false};
    return f.get();
  }

  // Declared before dialog_, so the host is built first and destroyed last.
  DisplayHost host_;
  platform::DialogFacility dialog_{"main"};
};

}  // namespace

// The file's extension is upper case while the filter lists "png", so the pick also shows that the
// filter ignores case. With multiple false, the answer is a single path and not an array.
TEST_F(DialogOnDisplay, OpenShowsTheChooserAndAnswersThePickedPath) {
  const auto dir = std::filesystem::temp_directory_path() / ("dialog-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "photo.PNG") << "x";
  auto f = start_call(dialog_, "open",
                      Json::parse(R"({"options":{"multiple":false,"filters":[{"name":"Images","extensions":["png","jpg"]}]}})"));
  GtkWindow* chooser = shown_dialog();
  ASSERT_NE(chooser, nullptr);
  EXPECT_STREQ(gtk_window_get_title(chooser), "Open File");
  EXPECT_TRUE(gtk_window_get_modal(chooser));
  EXPECT_EQ(gtk_window_get_transient_for(chooser), host_.main);
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_OPEN);
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Images");
  ASSERT_TRUE(gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), (dir / "photo.PNG").c_str()));
  // The chooser reads the folder in the background; the pick holds once it has.
  ASSERT_TRUE(pump_until([&] {
    gchar* picked = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    bool same = picked && (dir / "photo.PNG").string() == picked;
    g_free(picked);
    return same;
  })) << "the chooser never selected the file";
  // Accepting is what makes the facility read the chooser's filename and settle the call.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  auto a = answer(f);
  EXPECT_TRUE(a.ok);
  // The payload is the path dumped as a JSON string, with quotes around it.
  EXPECT_EQ(a.payload, Json((dir / "photo.PNG").string()).dump());
  std::filesystem::remove_all(dir);
}

// Cancel is a successful answer whose payload is "null", not an error. Both commands get empty
// arguments, so their titles are the defaults.
TEST_F(DialogOnDisplay, CancelledOpenAndSaveAnswerNull) {
  for (const char* command : {"open", "save"}) {
    auto f = start_call(dialog_, command, Json::object());
    GtkWindow* chooser = shown_dialog();
    ASSERT_NE(chooser, nullptr) << command;
    EXPECT_STREQ(gtk_window_get_title(chooser), std::string(command) == "open" ? "Open File" : "Save File");
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    auto a = answer(f);
    EXPECT_TRUE(a.ok) << command;
    EXPECT_EQ(a.payload, "null") << command;
  }
}

TEST_F(DialogOnDisplay, MessageAndConfirmAnswerTheirButtons) {
  auto m = start_call(dialog_, "message", {{"message", "Saved"}});
  GtkWindow* box = shown_dialog();
  ASSERT_NE(box, nullptr);
  // No title was given, so the message box carries the main window's title.
  EXPECT_STREQ(gtk_window_get_title(box), "Main Window");
  // Even when the box is closed without a button, the message still answers "Ok".
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);  // closed from the title bar
  EXPECT_EQ(answer(m).payload, "\"Ok\"");

  // Only OK confirms. Cancel and closing the window both answer false.
  const std::pair<int, const char*> confirms[] = {{GTK_RESPONSE_OK, "true"}, {GTK_RESPONSE_CANCEL, "false"},
                                                  {GTK_RESPONSE_DELETE_EVENT, "false"}};
  for (auto [response, expected] : confirms) {
    auto c = start_call(dialog_, "confirm", {{"message", "Sure?"}, {"title", "Confirm"}});
    GtkWindow* q = shown_dialog();
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(gtk_window_get_title(q), "Confirm");
    gtk_dialog_response(GTK_DIALOG(q), response);
    EXPECT_EQ(answer(c).payload, expected);
  }
}

// Destroying the parent while its chooser is open must still settle the call, with null. The test
// checks only that the call settled and not that it succeeded.
TEST_F(DialogOnDisplay, ClosingTheMainWindowAnswersAnOpenDialog) {
  auto f = start_call(dialog_, "open", Json::object());
  ASSERT_NE(shown_dialog(), nullptr);
  gtk_widget_destroy(GTK_WIDGET(host_.main));
  // The host lookup now gives null, and TearDown skips the window that is already gone.
  host_.main = nullptr;
  auto a = answer(f);
  EXPECT_TRUE(a.settled);
  EXPECT_EQ(a.payload, "null");
}
