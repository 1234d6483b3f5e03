#include "host/commands/analysis.hpp"

namespace quorvane {

platform::Result<AiResponse> process_with_ai(const std::string& text, const std::string& endpoint,
                                             const std::string& model, const OllamaLimits& limits) {
  auto reply = query_ollama(analysis_prompt(text), endpoint, model, limits);
  if (!reply) {
    // Only an unreachable service falls back; a service that answered badly is reported.
    if (reply.error() == "OLLAMA_OFFLINE") return platform::Result<AiResponse>::ok(offline_analysis(text));
    return platform::Result<AiResponse>::err(reply.error());
  }
  return platform::Result<AiResponse>::ok(analysis_from_reply(reply.value()));
}

}  // namespace quorvane
