/*
 * Connects the web view's scheme requests to answer_scheme_request. Registration stores the asset
 * map and the origin in a heap Served object, which the handler reads on each request. answer()
 * then turns the plain SchemeAnswer into a WebKit response with its status, headers and a body
 * stream.
 */
#include "platform/scheme.hpp"

#include <libsoup/soup.h>

#include "platform/gobject_ptr.hpp"
#include "platform/scheme_rules.hpp"

namespace platform {
namespace {

// What the scheme's handler reads; freed with the handler.
struct Served {
  const AssetMap& assets;
  std::string origin;
};

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& served = *static_cast<const Served*>(data);
  SchemeAnswer a = answer_scheme_request(served.assets, webkit_uri_scheme_request_get_uri(request), served.origin);
  // The body moves to the heap so that the GBytes can own it without a copy; its free function
  // deletes the string when the last reference to the bytes goes.
  auto* body = new std::string(std::move(a.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  auto owned = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  WebKitURISchemeResponse* response = owned.get();
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(a.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", served.origin.c_str());
  soup_message_headers_append(headers, "Content-Type", a.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_response_set_content_type(response, a.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Drops only this function's reference; the memory stream holds its own until the response has
  // been read.
  g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const PageNames& names, const AssetMap& assets) {
  const std::string& scheme = names.scheme;
  // The destroy callback frees Served when WebKit lets go of the handler; Served keeps only a
  // reference to the asset map.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &answer, new Served{assets, names.origin()},
                                         [](gpointer p) { delete static_cast<Served*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace platform
