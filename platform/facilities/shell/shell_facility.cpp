/*
 * Opens an address from the page with the desktop's default handler through GIO. The address must
 * be text, within the byte limit and allowed by shell_open_allowed, and each refusal rejects with
 * its reason. The page script routes clicks on external links with target "_blank" to the open
 * command. The responder is boxed on the heap and freed in on_launched.
 */
#include "platform/facilities/shell/shell_facility.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/args.hpp"
#include "platform/facilities/shell/open_rule.hpp"

namespace platform {

namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  // The box is ours again from here, whatever happens below.
  std::unique_ptr<Responder> responder(static_cast<Responder*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    // Success resolves with null. What the launched application then does is not reported.
    responder->resolve(Json(nullptr));
  } else {
    responder->reject(error ? error->message : "the address could not be opened");
    g_clear_error(&error);
  }
}

}  // namespace

bool ShellFacility::handle(const std::string& command, Invocation& call) {
  if (command != "open") return false;
  auto path = take_text_arg(call, "path");
  if (!path) {
    call.respond.reject(path.error());
    return true;
  }
  // The length check comes first, so the rule never scans an over-long address. A 40000-byte
  // address, for example, is refused with both sizes in the message.
  if (path.value().size() > kMaxOpenAddressBytes) {
    call.respond.reject("address too long to be opened: " + std::to_string(path.value().size()) + " bytes, at most " +
                        std::to_string(kMaxOpenAddressBytes));
    return true;
  }
  if (!shell_open_allowed(path.value())) {
    call.respond.reject("address not allowed to be opened: " + path.value());
    return true;
  }
  // The desktop's handler through GIO, never a shell: the address is not a command line.
  g_app_info_launch_default_for_uri_async(path.value().c_str(), nullptr, nullptr, on_launched,
                                          std::make_unique<Responder>(call.respond).release());
  return true;
}

std::string ShellFacility::page_script() const {
  // A click resolves to the nearest enclosing anchor, starting from the parent when the target is
  // a text node. SVG links hold href and target as objects, read through baseVal. Only a matching
  // link has its default prevented; other clicks keep the page's usual handling.
  return R"JS(
  var external = /^(https?:\/\/|mailto:|tel:)/;
  function onClick(event) {
    var start = event.target;
    if (start && start.nodeType !== 1) start = start.parentElement;
    var link = start && start.closest ? start.closest("a") : null;
    if (!link) return;
    var href = typeof link.href === "string" ? link.href : link.href && link.href.baseVal;
    var target = typeof link.target === "string" ? link.target : link.target && link.target.baseVal;
    if (href && external.test(href) && target === "_blank") {
      event.preventDefault();
      api.invoke("plugin:shell|open", { path: href }).catch(function () {});
    }
  }
  // On the window, before the page's own handlers: a dialog that stops a click on its way up
  // must not keep its links from opening.
  window.addEventListener("click", onClick, true);
)JS";
}

}  // namespace platform
