#include "platform/facilities/clipboard/clipboard_facility.hpp"

#include <gtk/gtk.h>

#include "platform/args.hpp"

namespace platform {

namespace {

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  auto* responder = static_cast<Responder*>(data);
  if (text)
    responder->resolve(Json(std::string(text)));
  else
    responder->reject("the clipboard holds no text");
  delete responder;
}

}  // namespace

bool ClipboardFacility::handle(const std::string& command, Invocation& call) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (command == "read_text") {
    // Asynchronous: another application owning the selection answers in its own time.
    gtk_clipboard_request_text(clipboard, on_text, new Responder(call.respond));
    return true;
  }
  if (command == "write_text") {
    auto text = take_text_arg(call, "text");
    if (!text) {
      call.respond.reject(text.error());
      return true;
    }
    gtk_clipboard_set_text(clipboard, text.value().data(), gint(text.value().size()));
    call.respond.resolve(Json(nullptr));
    return true;
  }
  return false;
}

}  // namespace platform
