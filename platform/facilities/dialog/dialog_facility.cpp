/*
 * Shows GTK file choosers and message boxes for the page's dialog commands and answers each call
 * once the user responds. handle picks the kind, show_file_dialog or show_message builds the modal
 * widget, which is destroyed with its parent, and show_owned attaches a heap Pending carrying the
 * call's Responder. The response handler resolves and destroys the dialog; the destroy hookup owns
 * and deletes the Pending.
 */
#include "platform/facilities/dialog/dialog_facility.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "platform/facilities/dialog/dialog_options.hpp"

namespace platform {

namespace {

// What a dialog still owes its call; freed when the dialog is destroyed.
struct Pending {
  // Copied from the invocation, so the call can still be answered after handle has returned.
  Responder respond;
  bool multiple = false;
  MessageButtons buttons = MessageButtons::Ok;
  bool boolean_answer = false;  // ask and confirm answer true or false
};

// A dialog destroyed without an answer (its parent closed) counts as cancelled.
void on_dialog_destroyed(gpointer data, GClosure*) {
  // The destroy notification owns the box: taken back on entry.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  pending->respond.resolve(Json(nullptr));
}

// Accept answers the chosen paths; any other response, such as Cancel or closing the window,
// answers null.
void on_file_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    // GTK allocates the list and each string in it, hence the g_free per item and the g_slist_free
    // once they are copied into the JSON array.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    Json paths = Json::array();
    for (GSList* f = files; f; f = f->next) {
      paths.push_back(static_cast<const char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
    // With multiple set the answer is the array even when it is empty; otherwise it is the first
    // path, or null when none came back.
    if (pending->multiple)
      answer = paths;
    else if (!paths.empty())
      answer = paths.front();
  }
  pending->respond.resolve(answer);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  // Any response other than OK, Yes or No, including a close from the title bar, counts as Cancel,
  // so an ask box closed that way answers false.
  PressedButton pressed = PressedButton::Cancel;
  if (response == GTK_RESPONSE_OK) pressed = PressedButton::Ok;
  if (response == GTK_RESPONSE_YES) pressed = PressedButton::Yes;
  if (response == GTK_RESPONSE_NO) pressed = PressedButton::No;
  // A lone OK box closed by Escape or the title bar still only acknowledges.
  if (pending->buttons == MessageButtons::Ok) pressed = PressedButton::Ok;
  if (pending->boolean_answer)
    pending->respond.resolve(Json(pressed == PressedButton::Ok || pressed == PressedButton::Yes));
  else
    pending->respond.resolve(Json(pressed_label(pressed)));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Takes ownership of the Pending: the response handler borrows the raw pointer, and the empty
// destroy handler exists only so that its closure's data-destroy callback, on_dialog_destroyed,
// frees the box.
void show_owned(GtkWidget* dialog, GCallback on_response, std::unique_ptr<Pending> owned) {
  Pending* pending = owned.release();  // handed to the destroy notification below
  g_signal_connect(dialog, "response", on_response, pending);
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {}), pending, on_dialog_destroyed,
                        GConnectFlags(0));
  gtk_widget_show_all(dialog);
}

void apply_default_path(GtkFileChooser* chooser, const FileDialogOptions& o, bool saving) {
  if (!o.default_path) return;
  const std::string& p = *o.default_path;
  // An existing folder becomes the starting folder; otherwise a save dialog splits the path into
  // folder and proposed name, and an open dialog preselects the path as a file.
  if (g_file_test(p.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
  } else if (saving) {
    gchar* dir = g_path_get_dirname(p.c_str());
    gchar* base = g_path_get_basename(p.c_str());
    // A relative path sets no folder, only the name: "notes/a.md" proposes "a.md" in the chooser's
    // current folder.
    if (g_path_is_absolute(p.c_str())) gtk_file_chooser_set_current_folder(chooser, dir);
    gtk_file_chooser_set_current_name(chooser, base);
    g_free(dir);
    g_free(base);
  } else {
    gtk_file_chooser_set_filename(chooser, p.c_str());
  }
}

void show_file_dialog(GtkWindow* parent, const FileDialogOptions& o, bool saving, const Responder& respond) {
  // Saving takes precedence over the directory option; a request that is not saving and has
  // directory set picks folders, and otherwise files.
  GtkFileChooserAction action = saving        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(o.title.c_str(), parent, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  saving ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, o.multiple && !saving);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const DialogFilter& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& pattern : f.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
  }
  apply_default_path(chooser, o, saving);
  show_owned(dialog, G_CALLBACK(on_file_response),
             std::make_unique<Pending>(Pending{respond, o.multiple && !saving}));
}

void show_message(GtkWindow* parent, const MessageOptions& o, bool boolean_answer, const Responder& respond) {
  // The kind chooses the icon for warning and error; otherwise a box with only OK is informational
  // and any box with a choice is a question.
  GtkMessageType type = o.kind == "warning" ? GTK_MESSAGE_WARNING
                        : o.kind == "error" ? GTK_MESSAGE_ERROR
                        : o.buttons == MessageButtons::Ok ? GTK_MESSAGE_INFO
                                                          : GTK_MESSAGE_QUESTION;
  // The message goes through "%s", so percent signs in the page's text are shown and not read as a
  // format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", o.message.c_str());
  switch (o.buttons) {
    case MessageButtons::Ok:
      gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
      break;
    case MessageButtons::OkCancel:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
      break;
    case MessageButtons::YesNo:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_No", GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
      break;
    case MessageButtons::YesNoCancel:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_No", GTK_RESPONSE_NO, "_Yes",
                             GTK_RESPONSE_YES, nullptr);
      break;
  }
  std::string title = o.title;
  // A box with no title borrows its parent window's title when there is one.
  if (title.empty() && parent && gtk_window_get_title(parent)) title = gtk_window_get_title(parent);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  show_owned(dialog, G_CALLBACK(on_message_response),
             std::make_unique<Pending>(Pending{respond, false, o.buttons, boolean_answer}));
}

}  // namespace

std::optional<std::string> DialogFacility::init(FacilityHost& host) {
  host_ = &host;
  return std::nullopt;
}

bool DialogFacility::handle(const std::string& command, Invocation& call) {
  // The parent is looked up on every call, from whatever window the host returns for
  // parent_label_; before init there is no host, and dialogs get no parent.
  GtkWindow* parent = host_ ? host_->window(parent_label_) : nullptr;
  if (command == "open") {
    show_file_dialog(parent, open_dialog_options(call.args), false, call.respond);
  } else if (command == "save") {
    show_file_dialog(parent, save_dialog_options(call.args), true, call.respond);
  } else if (command == "message") {
    show_message(parent, message_options(call.args, MessageButtons::Ok), false, call.respond);
  } else if (command == "ask") {
    // ask and confirm differ only in their default buttons, Yes/No against OK/Cancel, and both
    // answer a boolean.
    show_message(parent, message_options(call.args, MessageButtons::YesNo), true, call.respond);
  } else if (command == "confirm") {
    show_message(parent, message_options(call.args, MessageButtons::OkCancel), true, call.respond);
  } else {
    return false;
  }
  return true;
}

// Replaces the page's alert and confirm with calls to this facility; text() turns undefined into
// an empty string and anything else goes through String, so alert(42) shows "42", and alert drops
// any rejection.
std::string DialogFacility::page_script() const {
  return R"JS(
  function text(value) {
    return value === undefined ? "" : String(value);
  }
  window.alert = function (message) {
    api.invoke("plugin:dialog|message", { message: text(message) }).catch(function () {});
  };
  window.confirm = function (message) {
    return api.invoke("plugin:dialog|confirm", { message: text(message) });
  };
)JS";
}

}  // namespace platform
