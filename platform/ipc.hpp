#pragma once
// The call transport of one web view: script messages in, replies out on the
// main thread. Checks the per-run key and where the call comes from.
#include <webkit2/webkit2.h>

#include <string>

#include "platform/page_names.hpp"
#include "platform/router.hpp"

namespace platform {

class IpcChannel {
 public:
  // Calls come in under `names.message_handler`, only from pages of `names.origin()`.
  IpcChannel(WebKitWebView* view, WebKitUserContentManager* ucm, const PageNames& names, std::string window_label,
             std::string key, const Router& router);
  ~IpcChannel();
  IpcChannel(const IpcChannel&) = delete;
  IpcChannel& operator=(const IpcChannel&) = delete;

 private:
  static gboolean on_message(WebKitUserContentManager* ucm, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);

  WebKitWebView* view_;             // the window's; the channel goes before the window
  WebKitUserContentManager* ucm_;  // the window's, like the view
  std::string origin_;
  std::string handler_name_;
  std::string window_label_;
  std::string key_;
  const Router& router_;
  gulong handler_id_ = 0;
};

}  // namespace platform
