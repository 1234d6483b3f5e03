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

namespace {

struct Arrived {
  GBytes* text = nullptr;  // the answer's file, without its closing zero byte; null until it comes
  std::uint32_t parts_expected = 0;
  std::uint32_t parts_seen = 0;
  std::vector<JSCValue*> parts;  // read as they came
  bool unreadable = false;       // a part was not a JSON list
};

struct Taker {
  std::string origin;    // only pages served from here get the function
  std::string property;  // the window property the bridge takes it from
  std::map<std::uint64_t, Arrived> arrived;    // answers not yet taken
  std::map<std::uint64_t, JSCValue*> waiting;  // takers that asked before their answer came
  JSCContext* context = nullptr;               // the main frame's, where the function lives

  static void drop(Arrived& a) {
    if (a.text) g_bytes_unref(a.text);
    for (JSCValue* p : a.parts) g_object_unref(p);
    a = {};
  }

  void clear() {
    for (auto& [id, a] : arrived) drop(a);
    for (auto& [id, fn] : waiting) g_object_unref(fn);
    arrived.clear();
    waiting.clear();
    if (context) g_object_unref(context);
    context = nullptr;
  }

  static bool complete(const Arrived& a) { return a.text && a.parts_seen == a.parts_expected; }

  // resolve(text), or resolve(answer, parts) with the answer read and its list's parts.
  void hand(JSCValue* fn, Arrived& a) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(a.text, &size));
    if (a.parts_seen == 0 || data[0] == '!') {
      // The text in the bridge's own form: an answer, or a refusal after a "!".
      GBytes* text = g_bytes_new_from_bytes(a.text, 0, size - 1);
      JSCValue* value = jsc_value_new_string_from_bytes(context, text);
      g_bytes_unref(text);
      call(fn, value, nullptr);
      g_object_unref(value);
      return drop(a);
    }
    JSCValue* answer = a.unreadable ? nullptr : jsc_value_new_from_json(context, data);
    if (!answer) {
      // Never the answer without its parts: the call fails instead.
      JSCValue* refusal = jsc_value_new_string(context, "!\"an answer arrived unreadable\"");
      call(fn, refusal, nullptr);
      g_object_unref(refusal);
      return drop(a);
    }
    GPtrArray* list = g_ptr_array_new();
    for (JSCValue* p : a.parts) g_ptr_array_add(list, p);
    JSCValue* parts = jsc_value_new_array_from_garray(context, list);
    g_ptr_array_unref(list);
    call(fn, answer, parts);
    g_object_unref(parts);
    g_object_unref(answer);
    drop(a);
  }

  static void call(JSCValue* fn, JSCValue* first, JSCValue* second) {
    JSCValue* r = second ? jsc_value_function_call(fn, JSC_TYPE_VALUE, first, JSC_TYPE_VALUE, second, G_TYPE_NONE)
                         : jsc_value_function_call(fn, JSC_TYPE_VALUE, first, G_TYPE_NONE);
    if (r) g_object_unref(r);
  }

  // Hands the answer when both it and its taker are here.
  void settle(std::uint64_t id) {
    auto a = arrived.find(id);
    auto w = waiting.find(id);
    if (a == arrived.end() || w == waiting.end() || !complete(a->second)) return;
    JSCValue* fn = w->second;
    waiting.erase(w);
    hand(fn, a->second);
    arrived.erase(a);
    g_object_unref(fn);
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
GBytes* map_file(int fd) {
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
  return g_bytes_new_with_free_func(p, size, unmap, new std::pair<void*, std::size_t>(p, size));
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
  GBytes* bytes = map_file(fd);
  close(fd);
  if (!bytes) return TRUE;
  if (!taker.context) {
    g_bytes_unref(bytes);
    return TRUE;
  }
  Arrived& a = taker.arrived[id];
  if (whole) {
    if (a.text) g_bytes_unref(a.text);
    a.text = bytes;
    a.parts_expected = parts;
  } else {
    // Read now, while the host makes the rest.
    JSCValue* list = jsc_value_new_from_json(taker.context, static_cast<const char*>(g_bytes_get_data(bytes, nullptr)));
    g_bytes_unref(bytes);
    ++a.parts_seen;
    if (list && jsc_value_is_array(list)) {
      a.parts.push_back(list);
    } else {
      a.unreadable = true;
      if (list) g_object_unref(list);
    }
  }
  taker.settle(id);
  return TRUE;
}

// take(id, resolve): calls resolve with the answer, now or when it has all come.
void take(double number, JSCValue* resolve, gpointer) {
  auto id = static_cast<std::uint64_t>(number);
  if (!taker.context || !jsc_value_is_function(resolve) || taker.waiting.count(id)) return;
  taker.waiting[id] = JSC_VALUE(g_object_ref(resolve));
  taker.settle(id);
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
