// Loaded into the web process: hands the page's bridge a large answer that the host sent
// as a sealed memory file, so the text does not cross the script-message reply.
//
// The host answers the call with a number; the text comes in a user message of that
// number carrying one file descriptor. The bridge takes it through a function this module
// puts on the window of our own pages, before any page script runs.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

struct Taker {
  std::string origin;    // only pages served from here get the function
  std::string property;  // the window property the bridge takes it from
  std::map<std::uint64_t, GBytes*> arrived;     // answers not yet taken
  std::map<std::uint64_t, JSCValue*> waiting;   // takers that asked before their answer came
  JSCContext* context = nullptr;                // the main frame's, where the function lives

  void clear() {
    for (auto& [id, bytes] : arrived) g_bytes_unref(bytes);
    for (auto& [id, fn] : waiting) g_object_unref(fn);
    arrived.clear();
    waiting.clear();
    if (context) g_object_unref(context);
    context = nullptr;
  }

  void hand(JSCValue* fn, GBytes* bytes) {
    JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
    JSCValue* r = jsc_value_function_call(fn, JSC_TYPE_VALUE, text, G_TYPE_NONE);
    if (r) g_object_unref(r);
    g_object_unref(text);
  }
};

Taker taker;

void unmap(gpointer data) {
  auto* mapping = static_cast<std::pair<void*, std::size_t>*>(data);
  munmap(mapping->first, mapping->second);
  delete mapping;
}

// The memory file's bytes, mapped read-only; null when it is not a sealed file.
GBytes* map_answer(int fd) {
  struct stat st {};
  int seals = fcntl(fd, F_GET_SEALS);
  const int needed = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;
  if (seals < 0 || (seals & needed) != needed || fstat(fd, &st) != 0 || st.st_size <= 0) return nullptr;
  auto size = static_cast<std::size_t>(st.st_size);
  void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  return g_bytes_new_with_free_func(p, size, unmap, new std::pair<void*, std::size_t>(p, size));
}

gboolean on_user_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), "answer") != 0) return FALSE;
  GVariant* params = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(t)")) || !fds || g_unix_fd_list_get_length(fds) != 1)
    return TRUE;
  std::uint64_t id = 0;
  g_variant_get(params, "(t)", &id);
  int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return TRUE;
  GBytes* bytes = map_answer(fd);
  close(fd);
  if (!bytes || !taker.context) {
    if (bytes) g_bytes_unref(bytes);
    return TRUE;
  }
  if (auto w = taker.waiting.find(id); w != taker.waiting.end()) {
    JSCValue* fn = w->second;
    taker.waiting.erase(w);
    taker.hand(fn, bytes);
    g_object_unref(fn);
    g_bytes_unref(bytes);
  } else {
    taker.arrived[id] = bytes;
  }
  return TRUE;
}

// take(id, resolve): calls resolve with the answer's text, now or when it arrives.
void take(double number, JSCValue* resolve, gpointer) {
  auto id = static_cast<std::uint64_t>(number);
  if (!taker.context || !jsc_value_is_function(resolve)) return;
  if (auto a = taker.arrived.find(id); a != taker.arrived.end()) {
    GBytes* bytes = a->second;
    taker.arrived.erase(a);
    taker.hand(resolve, bytes);
    g_bytes_unref(bytes);
  } else if (!taker.waiting.count(id)) {
    taker.waiting[id] = JSC_VALUE(g_object_ref(resolve));
  }
}

bool is_ours(const char* uri) {
  if (!uri) return false;
  std::string u(uri);
  return u == taker.origin || u.rfind(taker.origin + "/", 0) == 0;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // A new document: what the last one did not take is dropped with it.
  taker.clear();
  if (!is_ours(webkit_frame_get_uri(frame))) return;
  taker.context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* fn = jsc_value_new_function(taker.context, nullptr, G_CALLBACK(take), nullptr, nullptr, G_TYPE_NONE, 2,
                                        G_TYPE_DOUBLE, JSC_TYPE_VALUE);
  JSCValue* window = jsc_context_get_global_object(taker.context);
  jsc_value_object_define_property_data(window, taker.property.c_str(), JSC_VALUE_PROPERTY_CONFIGURABLE, fn);
  g_object_unref(window);
  g_object_unref(fn);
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
