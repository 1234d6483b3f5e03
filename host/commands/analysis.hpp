#pragma once
// Analysis of a note's text by the local AI service, with two fallbacks that always answer.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/ollama.hpp"
#include "platform/result.hpp"

namespace quorvane {

struct AiResponse {
  std::string summary;
  std::vector<std::string> tags, entities, connections;
  bool operator==(const AiResponse&) const = default;
};

std::string to_json(const AiResponse&);  // compact JSON, members in declared order

platform::Result<AiResponse> process_with_ai(const std::string& text, const std::string& endpoint,
                                             const std::string& model, const OllamaLimits& limits = {});

// The whole prompt, "{}" standing for the text.
inline constexpr std::string_view ANALYSIS_PROMPT =
    "Analyze this text. Return ONLY valid JSON with keys: summary (1 sentence), tags (3-5 "
    "comma-separated), entities (key terms comma-separated), connections (2-3 related topics "
    "comma-separated).\n\nText: {}\n\nJSON:";
// The prompt's text before and after the analysed text.
inline constexpr std::size_t ANALYSIS_PROMPT_HOLE = ANALYSIS_PROMPT.find("{}");
static_assert(ANALYSIS_PROMPT_HOLE != std::string_view::npos);
inline constexpr std::string_view ANALYSIS_PROMPT_HEAD = ANALYSIS_PROMPT.substr(0, ANALYSIS_PROMPT_HOLE);
inline constexpr std::string_view ANALYSIS_PROMPT_TAIL = ANALYSIS_PROMPT.substr(ANALYSIS_PROMPT_HOLE + 2);
std::string analysis_prompt(std::string_view text);

inline constexpr std::array<std::string_view, 83> STOP_WORDS = {
    "the", "a", "an", "is", "are", "was", "were", "be", "been", "being", "have", "has", "had",
    "do", "does", "did", "will", "would", "can", "could", "may", "might", "shall", "should", "to",
    "of", "in", "for", "on", "with", "at", "by", "from", "as", "into", "through", "during",
    "before", "after", "above", "below", "between", "out", "off", "over", "under", "again",
    "further", "then", "once", "this", "that", "these", "those", "i", "me", "my", "you", "your",
    "it", "its", "we", "our", "they", "them", "their", "not", "no", "nor", "but", "or", "and",
    "if", "so", "very", "just", "about", "up", "down", "more", "most", "some", "any"};

// Exactly one of STOP_WORDS: case and punctuation count.
bool is_stop_word(std::string_view word);

// Strips code fences and surrounding whitespace from the model's reply.
std::string clean_model_reply(std::string_view reply);
// The reply's lines: split at line feeds, a carriage return before one dropped.
std::vector<std::string_view> reply_lines(std::string_view text);
std::string summary_from_lines(const std::vector<std::string_view>& lines);
std::vector<std::string> extract_list(std::string_view reply, std::string_view key);
std::vector<std::string> extract_keywords(std::string_view text);

// The cleaned reply as an AiResponse object or four-element list; nothing when unreadable.
std::optional<AiResponse> read_ai_response(std::string_view cleaned);
// What the analysis answers for a reply: the record read directly, else the line reading.
AiResponse analysis_from_reply(std::string_view reply);
// The answer when the service cannot be reached.
AiResponse offline_analysis(std::string_view text);

}  // namespace quorvane
