#include "host/commands/ollama.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/json/json_reader.hpp"
#include "platform/json/json_writer.hpp"

namespace quorvane {
namespace {

using platform::Result;

constexpr const char* kOffline = "OLLAMA_OFFLINE";
constexpr const char* kBadResponse = "OLLAMA_BAD_RESPONSE";
constexpr const char* kEmpty = "OLLAMA_EMPTY";
constexpr const char* kBuilderError = "builder error";

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// What the transfer saw of the reply: whether a whole final head arrived, its status, the body.
struct Exchange {
  explicit Exchange(const OllamaLimits& l) : limits(l) {}
  const OllamaLimits& limits;
  bool head_complete = false;
  long status = 0;
  bool stop_after_head = false;
  bool too_large = false;  // the head or the body passed its limit; the transfer was cut
  std::size_t head_bytes = 0;
  std::string body;
};

// Returning less than was given makes curl stop the transfer at once.
std::size_t cut(Exchange& ex) {
  ex.too_large = true;
  std::string().swap(ex.body);  // the memory goes back now, not when the call ends
  return 0;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::size_t len = size * count;
  ex->head_bytes += len;
  if (ex->head_bytes > ex->limits.max_head_bytes) return cut(*ex);
  std::string_view line(data, len);
  if (line.rfind("HTTP/", 0) == 0) {
    auto space = line.find(' ');
    ex->status = space == std::string_view::npos ? 0 : std::strtol(line.data() + space + 1, nullptr, 10);
  } else if (line == "\r\n" || line == "\n") {
    // An interim 1xx head is followed by the real one.
    if (ex->status >= 200) {
      ex->head_complete = true;
      if (ex->stop_after_head) return 0;  // the body is never read
    }
  }
  return len;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::size_t len = size * count;
  if (len > ex->limits.max_body_bytes - ex->body.size()) return cut(*ex);
  ex->body.append(data, len);
  return len;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only an absolute http or https URL with a host is sent anywhere; a NUL would
// cut the text short, so it is refused rather than sent to another address.
std::unique_ptr<CURLU, UrlDeleter> parse_url(const std::string& text) {
  if (text.find('\0') != std::string::npos) return nullptr;
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return nullptr;
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host && *host &&
            (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
  curl_free(scheme);
  curl_free(host);
  return ok ? std::move(url) : nullptr;
}

// Settings shared by both requests: HTTP/1.1, no redirects, never through a proxy.
void common_setup(CURL* h, CURLU* url, Exchange& ex, std::chrono::milliseconds limit) {
  curl_easy_setopt(h, CURLOPT_CURLU, url);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Note text must never leave the machine through a proxy named in the environment.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
}

}  // namespace

std::string generate_request_body(std::string_view model, std::string_view prompt) {
  std::string body = "{\"model\":";
  platform::json::append_quoted(body, model);
  body += ",\"options\":{\"max_tokens\":300,\"temperature\":0.3},\"prompt\":";
  platform::json::append_quoted(body, prompt);
  body += ",\"stream\":false}";
  return body;
}

Result<std::string> read_generate_reply(std::string_view body) {
  platform::json::JsonReader r(body);
  auto peek = r.skip_ws();
  if (!peek) return Result<std::string>::err(kBadResponse);
  bool has_text = false;
  std::string text;
  if (*peek == '{') {
    r.enter();
    r.take();
    bool first = true, more = false;
    std::string key;
    while (true) {
      if (r.next_key(first, more)) return Result<std::string>::err(kBadResponse);
      if (!more) break;
      if (r.read_string(key) || r.expect_colon()) return Result<std::string>::err(kBadResponse);
      auto value = r.skip_ws();
      // A repeated member counts with its last value.
      if (key == "response" && value && *value == '"') {
        if (r.read_string(text)) return Result<std::string>::err(kBadResponse);
        has_text = true;
        continue;
      }
      if (key == "response") has_text = false;
      if (r.skip_value()) return Result<std::string>::err(kBadResponse);
    }
    r.leave();
    if (r.end_object()) return Result<std::string>::err(kBadResponse);
  } else if (r.skip_value()) {
    return Result<std::string>::err(kBadResponse);
  }
  if (r.expect_end()) return Result<std::string>::err(kBadResponse);
  if (!has_text) return Result<std::string>::err(kEmpty);
  return Result<std::string>::ok(std::move(text));
}

Result<std::string> query_ollama(const std::string& prompt, const std::string& endpoint,
                                 const std::string& model, const OllamaLimits& limits) {
  init_curl_once();
  Easy h(curl_easy_init());
  if (!h) return Result<std::string>::err(kBuilderError);
  std::string body = generate_request_body(model, prompt);
  auto url = parse_url(endpoint + "/api/generate");
  if (!url) return Result<std::string>::err(kOffline);

  Exchange ex(limits);
  common_setup(h.get(), url.get(), ex, limits.generate);
  // Only the content type is added; an empty "Expect:" keeps curl from holding the body back.
  curl_slist* raw = curl_slist_append(nullptr, "Content-Type: application/json");
  if (raw) raw = curl_slist_append(raw, "Expect:");
  std::unique_ptr<curl_slist, SlistDeleter> headers(raw);
  if (!headers) return Result<std::string>::err(kBuilderError);
  curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h.get(), CURLOPT_POST, 1L);
  curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));

  CURLcode rc = curl_easy_perform(h.get());
  if (ex.too_large) return Result<std::string>::err(kBadResponse);
  if (rc != CURLE_OK) return Result<std::string>::err(ex.head_complete ? kBadResponse : kOffline);
  return read_generate_reply(ex.body);
}

Result<bool> check_ollama(const std::string& endpoint, const OllamaLimits& limits) {
  init_curl_once();
  Easy h(curl_easy_init());
  if (!h) return Result<bool>::err(kBuilderError);
  auto url = parse_url(endpoint + "/api/tags");
  if (!url) return Result<bool>::ok(false);
  Exchange ex(limits);
  ex.stop_after_head = true;
  common_setup(h.get(), url.get(), ex, limits.check);
  curl_easy_setopt(h.get(), CURLOPT_HTTPGET, 1L);
  curl_easy_perform(h.get());
  return Result<bool>::ok(!ex.too_large && ex.head_complete && ex.status >= 200 && ex.status <= 299);
}

}  // namespace quorvane
