// Loaded into the web process: hands the page's bridge a large answer that the host sent
// as sealed memory files, so the text does not cross the script-message reply.
//
// The host answers the call with a number; the answer comes in a user message of that
// number carrying one file. Parts of the answer's list may come before it, each a JSON
// list read here as soon as it arrives, while the host still makes the rest; the answer
// then says how many, and carries its list empty. The bridge takes the answer through a
// function this module puts on the window of our own pages, before any page script runs.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gobject_ptr.hpp"
#include "platform/own_origin.hpp"

namespace {

using platform::GBytesPtr;
using Value = platform::GObjectPtr<JSCValue>;

struct Arrived {
  GBytesPtr text;  // the answer's file, without its closing zero byte; null until it comes
  std::uint32_t parts_expected = 0;
  std::uint32_t parts_seen = 0;
  std::vector<Value> parts;  // read as they came
  bool unreadable = false;   // a part was not a JSON list
};

// One for the whole web process, which it takes to hold one page: the frame signals below
// never ask which page they come from. That holds because the program shows one view and
// WebKit gives each view a process of its own; views sharing a process would need one each.
struct Taker {
  std::string origin;    // only pages served from here get the function
  std::string property;  // the window property the bridge takes it from
  std::map<std::uint64_t, Arrived> arrived;  // answers not yet taken
  std::map<std::uint64_t, Value> waiting;    // takers that asked before their answer came
  platform::GObjectPtr<JSCContext> context;  // the main frame's, where the function lives

  void clear() {
    arrived.clear();
    waiting.clear();
    context.reset();
  }

  static bool complete(const Arrived& a) { return a.text && a.parts_seen == a.parts_expected; }

  // resolve(text), or resolve(answer, parts) with the answer read and its list's parts.
  void hand(JSCValue* fn, Arrived& a) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(a.text.get(), &size));
    if (a.parts_seen == 0 || data[0] == '!') {
      // The text in the bridge's own form: an answer, or a refusal after a "!".
      GBytesPtr text(g_bytes_new_from_bytes(a.text.get(), 0, size - 1));
      call(fn, Value::adopt(jsc_value_new_string_from_bytes(context.get(), text.get())), Value());
      return;
    }
    auto answer = a.unreadable ? Value() : Value::adopt(jsc_value_new_from_json(context.get(), data));
    if (!answer) {
      // Never the answer without its parts: the call fails instead.
      call(fn, Value::adopt(jsc_value_new_string(context.get(), "!\"an answer arrived unreadable\"")), Value());
      return;
    }
    std::unique_ptr<GPtrArray, decltype(&g_ptr_array_unref)> list(g_ptr_array_new(), &g_ptr_array_unref);
    for (const Value& p : a.parts) g_ptr_array_add(list.get(), p.get());
    call(fn, answer, Value::adopt(jsc_value_new_array_from_garray(context.get(), list.get())));
  }

  static void call(JSCValue* fn, const Value& first, const Value& second) {
    Value ignored = Value::adopt(
        second ? jsc_value_function_call(fn, JSC_TYPE_VALUE, first.get(), JSC_TYPE_VALUE, second.get(), G_TYPE_NONE)
               : jsc_value_function_call(fn, JSC_TYPE_VALUE, first.get(), G_TYPE_NONE));
  }

  // Hands the answer when both it and its taker are here.
  void settle(std::uint64_t id) {
    auto a = arrived.find(id);
    auto w = waiting.find(id);
    if (a == arrived.end() || w == waiting.end() || !complete(a->second)) return;
    Value fn = std::move(w->second);
    waiting.erase(w);
    Arrived answer = std::move(a->second);
    arrived.erase(a);
    hand(fn.get(), answer);
  }
};

Taker taker;

void unmap(gpointer data) {
  auto* mapping = static_cast<std::pair<void*, std::size_t>*>(data);
  munmap(mapping->first, mapping->second);
  delete mapping;
}

// The memory file's bytes, mapped read-only and ending in a zero byte (counted in the
// bytes' size); null when it is not such a sealed file.
GBytesPtr map_file(int fd) {
  struct stat st {};
  int seals = fcntl(fd, F_GET_SEALS);
  const int needed = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;
  if (seals < 0 || (seals & needed) != needed || fstat(fd, &st) != 0 || st.st_size <= 0) return nullptr;
  auto size = static_cast<std::size_t>(st.st_size);
  void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  if (static_cast<const char*>(p)[size - 1] != '\0') {
    munmap(p, size);
    return nullptr;
  }
  return GBytesPtr(g_bytes_new_with_free_func(p, size, unmap, new std::pair<void*, std::size_t>(p, size)));
}

gboolean on_user_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  bool whole = g_strcmp0(name, "answer") == 0;
  if (!whole && g_strcmp0(name, "answer-part") != 0) return FALSE;
  GVariant* params = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(tu)")) || !fds || g_unix_fd_list_get_length(fds) != 1)
    return TRUE;
  std::uint64_t id = 0;
  std::uint32_t parts = 0;
  g_variant_get(params, "(tu)", &id, &parts);
  int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return TRUE;
  GBytesPtr bytes = map_file(fd);
  close(fd);
  if (!bytes || !taker.context) return TRUE;
  Arrived& a = taker.arrived[id];
  if (whole) {
    a.text = std::move(bytes);
    a.parts_expected = parts;
  } else {
    // Read now, while the host makes the rest.
    auto list = Value::adopt(
        jsc_value_new_from_json(taker.context.get(), static_cast<const char*>(g_bytes_get_data(bytes.get(), nullptr))));
    ++a.parts_seen;
    if (list && jsc_value_is_array(list.get())) a.parts.push_back(std::move(list));
    else a.unreadable = true;
  }
  taker.settle(id);
  return TRUE;
}

// take(id, resolve): calls resolve with the answer, now or when it has all come.
void take(double number, JSCValue* resolve, gpointer) {
  auto id = static_cast<std::uint64_t>(number);
  if (!taker.context || !jsc_value_is_function(resolve) || taker.waiting.count(id)) return;
  taker.waiting[id] = Value::share(resolve);
  taker.settle(id);
}

// Calls reach the host only from the main frame of our own pages: every other document (a
// frame, or a page of another origin) loses its way to the message handlers before its
// scripts run. The host cannot tell frames apart; here each one is seen. `window.webkit`
// cannot be removed (it is fixed on the window), but its accessor of the handlers can, on
// the document's own prototype, which no other document shares.
void keep_from_calling(WebKitFrame* frame, WebKitScriptWorld* world) {
  auto context = platform::GObjectPtr<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  static const char kRemove[] =
      "(() => { const ns = window.webkit; if (ns) delete Object.getPrototypeOf(ns).messageHandlers; })()";
  Value ignored = Value::adopt(jsc_context_evaluate(context.get(), kRemove, -1));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  const char* uri = webkit_frame_get_uri(frame);
  const bool ours = uri && platform::is_own_address(uri, taker.origin);
  if (!webkit_frame_is_main_frame(frame)) return keep_from_calling(frame, world);
  // A new document: what the last one did not take is dropped with it.
  taker.clear();
  if (!ours) return keep_from_calling(frame, world);
  taker.context = platform::GObjectPtr<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  auto fn = Value::adopt(jsc_value_new_function(taker.context.get(), nullptr, G_CALLBACK(take), nullptr, nullptr,
                                                G_TYPE_NONE, 2, G_TYPE_DOUBLE, JSC_TYPE_VALUE));
  auto window = Value::adopt(jsc_context_get_global_object(taker.context.get()));
  jsc_value_object_define_property_data(window.get(), taker.property.c_str(), JSC_VALUE_PROPERTY_CONFIGURABLE,
                                        fn.get());
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* data) {
  auto* v = const_cast<GVariant*>(data);
  if (!v || !g_variant_is_of_type(v, G_VARIANT_TYPE("(ss)"))) return;
  const char* origin = nullptr;
  const char* property = nullptr;
  g_variant_get(v, "(&s&s)", &origin, &property);
  taker.origin = origin;
  taker.property = property;
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
