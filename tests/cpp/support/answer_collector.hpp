#pragma once
// Collects the answer of one call made in a test: hand `responder()` to the
// call, then wait for or look at what came back.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/invocation.hpp"

namespace quorvane::testing {

// A settled call: ok with the answer's JSON, or the error text.
struct Answer {
  bool ok = false;
  std::string payload;  // compact JSON when ok, else the error text
  bool settled = false;
  platform::Json json() const { return platform::Json::parse(payload); }
};

class AnswerCollector {
 public:
  AnswerCollector() : promise_(std::make_shared<std::promise<Answer>>()), future_(promise_->get_future().share()) {}

  platform::Responder responder() const {
    return platform::Responder(
        [promise = promise_](bool ok, platform::AnswerText payload) { promise->set_value(Answer{ok, *payload, true}); });
  }
  // Whether the call has been answered by now.
  bool answered() const { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  // The answer, or an unsettled one saying the wait ran out.
  Answer wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    if (future_.wait_for(timeout) != std::future_status::ready) return Answer{false, "no answer in time", false};
    return future_.get();
  }

 private:
  std::shared_ptr<std::promise<Answer>> promise_;
  std::shared_future<Answer> future_;
};

}  // namespace quorvane::testing
