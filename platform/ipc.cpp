#include "platform/ipc.hpp"

#include <memory>
#include <utility>

#include "platform/gobject_ptr.hpp"
#include "platform/guarded.hpp"
#include "platform/ipc_key.hpp"
#include "platform/json/bounded_parse.hpp"
#include "platform/log.hpp"
#include "platform/main_thread.hpp"
#include "platform/own_origin.hpp"
#include "platform/pending_reply.hpp"

namespace platform {
namespace {

// Far above any note the page sends; a larger argument text is refused whole.
constexpr std::size_t kMaxArgsBytes = 256u << 20;

std::string property_text(JSCValue* object, const char* name) {
  auto v = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  std::string out;
  if (v && jsc_value_is_string(v.get())) {
    gchar* s = jsc_value_to_string(v.get());
    out = s;
    g_free(s);
  }
  return out;
}

bool property_flag(JSCValue* object, const char* name) {
  auto v = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  return v && jsc_value_to_boolean(v.get());
}

// Long text members come beside the JSON text ("texts"); they join the arguments as texts.
// Answers false when one is larger than an argument text may be.
bool add_long_texts(JSCValue* message, Json& args) {
  auto texts = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "texts"));
  if (!texts || !jsc_value_is_object(texts.get()) || !args.is_object()) return true;
  gchar** names = jsc_value_object_enumerate_properties(texts.get());
  for (gchar** name = names; name && *name; ++name) {
    std::string value = property_text(texts.get(), *name);
    if (value.size() > kMaxArgsBytes) {
      g_strfreev(names);
      return false;
    }
    args[*name] = std::move(value);
  }
  g_strfreev(names);
  return true;
}

// A successful answer is sent as its own JSON text, untouched: a large answer is not copied
// to wrap it. A refusal is its text as a JSON string after a "!", which no JSON text begins with.
AnswerText reply_text(bool ok, AnswerText payload) {
  if (ok) return payload;
  return std::make_shared<const std::string>("!" + Json(*payload).dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

IpcChannel::IpcChannel(WebKitWebView* view, WebKitUserContentManager* ucm, const PageNames& names,
                       std::string window_label, std::string key, const Router& router)
    : view_(view), ucm_(ucm), origin_(names.origin()), handler_name_(names.message_handler),
      window_label_(std::move(window_label)), key_(std::move(key)), router_(router) {
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm_, handler_name_.c_str(), nullptr);
  std::string signal = "script-message-with-reply-received::" + handler_name_;
  handler_id_ = g_signal_connect(ucm_, signal.c_str(), G_CALLBACK(&IpcChannel::on_message), this);
}

IpcChannel::~IpcChannel() {
  if (handler_id_) g_signal_handler_disconnect(ucm_, handler_id_);
}

gboolean IpcChannel::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self) {
  // Nothing may unwind into WebKit: a failure here answers the call with its text.
  try {
    static_cast<IpcChannel*>(self)->receive(message, reply);
  } catch (const std::exception& e) {
    webkit_script_message_reply_return_error_message(reply, internal_error(&e).c_str());
  } catch (...) {
    webkit_script_message_reply_return_error_message(reply, internal_error(nullptr).c_str());
  }
  return TRUE;
}

void IpcChannel::receive(JSCValue* message, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_object(message)) {
    log_line("IPC: refused a malformed call");
    return;
  }
  std::string cmd = property_text(message, "cmd");
  if (!keys_equal(property_text(message, "key"), key_)) {
    log_line("IPC: refused call of " + cmd + " without the per-run key");
    return;
  }
  // The one reference moves to the main thread with the answer, so the WebKit objects
  // are released there, whichever thread settled the call.
  auto slot = std::make_shared<std::shared_ptr<PendingReply>>(std::make_shared<PendingReply>(
      reply, jsc_value_get_context(message), view_, property_flag(message, "files")));
  Responder responder(
      [slot](bool ok, AnswerText payload) {
        post_to_main([pending = std::exchange(*slot, nullptr), ok, text = reply_text(ok, std::move(payload))]() mutable {
          if (ok) pending->send_framed("", text, "");
          else pending->send(std::move(text));
        });
      },
      [slot](std::string head, AnswerText body, std::string tail) {
        post_to_main([pending = std::exchange(*slot, nullptr), head = std::move(head), body = std::move(body),
                      tail = std::move(tail)] { pending->send_framed(head, body, tail); });
      },
      // On the answering thread, which settles the call later: the slot still holds the reply.
      [slot](std::string_view elements, std::size_t end) {
        const std::shared_ptr<PendingReply>& pending = *slot;
        if (!pending) return;
        int fd = pending->make_part(elements, end);
        if (fd >= 0) post_to_main([pending, fd] { pending->send_part(fd); });
      });

  Invocation call{cmd, Json::object(), property_flag(message, "bytes"), window_label_, responder};
  auto parsed = json::parse_bounded(property_text(message, "args"), kMaxArgsBytes);
  if (!parsed) return responder.reject("invalid arguments: " + parsed.error());
  call.args = std::move(parsed).value();
  if (!add_long_texts(message, call.args))
    return responder.reject("invalid arguments: a text is larger than " + std::to_string(kMaxArgsBytes) + " bytes");

  // The view's address is the main frame's; the web process keeps other frames from calling.
  const char* uri = webkit_web_view_get_uri(view_);
  CallSource source{window_label_, window_label_, uri && is_own_address(uri, origin_), uri ? uri : ""};
  router_.route(call, source);
}

}  // namespace platform
