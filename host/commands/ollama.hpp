#pragma once
// Client of the local AI service: one generation request, one reachability test.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace quorvane {

struct OllamaLimits {  // injectable in tests only; the commands use the defaults
  std::chrono::milliseconds generate{60000};  // each call's own, counted from its start
  std::chrono::milliseconds check{5000};
  std::size_t max_body_bytes = 16u << 20;  // a longer reply is "OLLAMA_BAD_RESPONSE"
  std::size_t max_head_bytes = 256u << 10;
};

// The generated text, or "OLLAMA_OFFLINE", "OLLAMA_BAD_RESPONSE", "OLLAMA_EMPTY", "builder error".
platform::Result<std::string> query_ollama(const std::string& prompt, const std::string& endpoint,
                                           const std::string& model, const OllamaLimits& limits = {});
// True exactly for a reply status of 200 to 299; false when no reply head arrives.
platform::Result<bool> check_ollama(const std::string& endpoint, const OllamaLimits& limits = {});

// Compact body of the generation request, members in a fixed order.
std::string generate_request_body(std::string_view model, std::string_view prompt);
// Reads a whole generation reply body: its text member "response".
platform::Result<std::string> read_generate_reply(std::string_view body);

}  // namespace quorvane
