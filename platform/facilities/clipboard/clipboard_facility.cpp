#include "platform/facilities/clipboard/clipboard_facility.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "platform/args.hpp"

namespace platform {

namespace {

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  // The box is ours again from here, whatever happens below.
  std::unique_ptr<Responder> responder(static_cast<Responder*>(data));
  if (text)
    responder->resolve(Json(std::string(text)));
  else
    responder->reject("the clipboard holds no text");
}

}  // namespace

bool ClipboardFacility::handle(const std::string& command, Invocation& call) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (command == "read_text") {
    // Asynchronous: another application owning the selection answers in its own time.
    gtk_clipboard_request_text(clipboard, on_text, std::make_unique<Responder>(call.respond).release());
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
