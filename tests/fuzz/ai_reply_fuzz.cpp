// Any model reply gives an analysis; a record read directly survives its own JSON form.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/commands/analysis.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quorvane::AiResponse analysis = quorvane::analysis_from_reply(text);
  (void)quorvane::to_json(analysis);
  if (auto direct = quorvane::read_ai_response(quorvane::clean_model_reply(text))) {
    auto again = quorvane::read_ai_response(quorvane::to_json(*direct));
    if (!again || !(*again == *direct)) std::abort();
  }
  auto tags = quorvane::extract_keywords(text);
  if (tags.size() > 5) std::abort();
  return 0;
}
