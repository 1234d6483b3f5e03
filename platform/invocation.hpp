#pragma once
// One call from the page: its name, its argument object and the means to answer it once.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;
// Objects whose member order is part of a wire format.
using OrderedJson = nlohmann::ordered_json;

// An answer's text, shared: a kept answer goes out again without being copied.
using AnswerText = std::shared_ptr<const std::string>;
// Receives the settled answer: ok with compact JSON text, or the error text.
using AnswerSink = std::function<void(bool ok, AnswerText payload)>;
// Receives a successful answer as a shared body between a head and a tail, not yet joined:
// a large kept answer goes out framed without being copied into a new text.
using FramedSink = std::function<void(std::string head, AnswerText body, std::string tail)>;
// Receives, while a list answer is still being made, elements of its list that are done, so
// the page can read them while the rest is made: complete JSON values separated by commas,
// ending at byte `end` of the body (the list's text) that the answer will carry.
using PartSink = std::function<void(std::string_view elements, std::size_t end)>;

// A copyable handle that settles its call exactly once, from any thread.
// Later attempts are ignored. The sink decides where the answer goes
// (the IPC layer hands it to the main thread; tests collect it directly).
class Responder {
 public:
  // Without a framed sink, a framed answer reaches `sink` joined.
  explicit Responder(AnswerSink sink, FramedSink framed = nullptr, PartSink parts = nullptr)
      : state_(std::make_shared<State>(std::move(sink), std::move(framed), std::move(parts))) {}

  // `json_text` is the result already serialised as compact JSON.
  void resolve_json(std::string json_text) const { settle(true, std::make_shared<const std::string>(std::move(json_text))); }
  void resolve_json(AnswerText json_text) const { settle(true, std::move(json_text)); }
  // The answer is head + body + tail.
  void resolve_framed(std::string head, AnswerText body, std::string tail) const {
    if (state_->done.exchange(true)) return;
    if (state_->framed) return state_->framed(std::move(head), std::move(body), std::move(tail));
    if (state_->sink) state_->sink(true, std::make_shared<const std::string>(head + *body + tail));
  }
  // Invalid UTF-8 in texts becomes U+FFFD rather than failing the answer.
  void resolve(const Json& value) const { resolve_json(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }
  void resolve(const OrderedJson& value) const {
    resolve_json(value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
  }
  // Whether parts of a list answer go anywhere before the answer.
  bool takes_parts() const { return static_cast<bool>(state_->parts); }
  // From the thread that will settle the call, before it does.
  void part(std::string_view elements, std::size_t end) const {
    if (!state_->done.load() && state_->parts) state_->parts(elements, end);
  }
  // The page's call rejects with this text itself.
  void reject(std::string error_text) const { settle(false, std::make_shared<const std::string>(std::move(error_text))); }
  bool settled() const { return state_->done.load(); }

 private:
  struct State {
    State(AnswerSink s, FramedSink f, PartSink p) : sink(std::move(s)), framed(std::move(f)), parts(std::move(p)) {}
    std::atomic<bool> done{false};
    AnswerSink sink;
    FramedSink framed;
    PartSink parts;
  };
  void settle(bool ok, AnswerText payload) const {
    if (state_->done.exchange(true)) return;
    if (state_->sink) state_->sink(ok, std::move(payload));
  }
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string name;            // full command name as sent, e.g. "plugin:sql|load"
  Json args = Json::object();  // the argument object (not always an object)
  bool bytes_payload = false;  // the page sent raw bytes instead of JSON arguments
  std::string window_label;    // label of the calling window
  Responder respond;
};

}  // namespace platform
