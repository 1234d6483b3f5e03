// The pure half of the analysis: prompt, reply cleaning, the readings and the offline keywords.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "host/commands/analysis.hpp"
#include "platform/json/json_reader.hpp"
#include "platform/json/json_writer.hpp"

namespace quorvane {
namespace {

using platform::json::JsonReader;

// Code point at byte `i` (negative for an invalid byte) and the byte after it.
UChar32 next_cp(std::string_view s, std::size_t& i) {
  // Bridges size_t offsets to ICU's int32_t ones. U8_NEXT moves pos past the code point, or past
  // an ill-formed sequence, in which case c is negative.
  UChar32 c;
  int32_t pos = static_cast<int32_t>(i);
  U8_NEXT(s.data(), pos, static_cast<int32_t>(s.size()), c);
  i = static_cast<std::size_t>(pos);
  return c;
}

// U8_PREV steps end back to the start of the preceding code point and never goes below offset 0.
UChar32 prev_cp(std::string_view s, std::size_t& end) {
  UChar32 c;
  int32_t pos = static_cast<int32_t>(end);
  U8_PREV(s.data(), 0, pos, c);
  end = static_cast<std::size_t>(pos);
  return c;
}

// Negative values (ill-formed bytes) never count as white space, so they stay inside words.
bool is_white(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

// Letters via the Alphabetic property, plus the three number categories: decimal digits, letter
// numbers and other numbers such as superscripts.
bool is_alnum(UChar32 c) {
  if (c < 0) return false;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  auto t = u_charType(c);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Drops code points from the front while drop holds, then from the back but never past b, so a
// string made only of dropped code points gives an empty view. The result is a view into s and
// lives only as long as s.
template <class Pred>
std::string_view trim_cp(std::string_view s, Pred drop) {
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t next = b;
    if (!drop(next_cp(s, next))) break;
    b = next;
  }
  std::size_t e = s.size();
  while (e > b) {
    std::size_t prev = e;
    if (!drop(prev_cp(s, prev))) break;
    e = prev;
  }
  return s.substr(b, e - b);
}

std::string_view trim_ws(std::string_view s) { return trim_cp(s, is_white); }

// Byte-wise: removes every leading and trailing copy of c, not just one.
std::string_view trim_char(std::string_view s, char c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

// Full Unicode lowercase mapping, independent of the user's locale.
std::string lowercase(std::string_view word) {
  // ICU's two-pass pattern runs at each stage. A first call with a null buffer reports the length
  // and sets an overflow error, which is why err is reset before the real call. Ill-formed UTF-8
  // becomes U+FFFD. The empty locale selects root rules, so the user's locale never changes the
  // mapping. Any failure returns the word unchanged. Example: "ÉTÉ" becomes "été".
  UErrorCode err = U_ZERO_ERROR;
  int32_t len16 = 0;
  u_strFromUTF8WithSub(nullptr, 0, &len16, word.data(), static_cast<int32_t>(word.size()), 0xFFFD, nullptr,
                       &err);
  std::u16string wide(static_cast<std::size_t>(len16), u'\0');
  err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(wide.data(), len16, nullptr, word.data(), static_cast<int32_t>(word.size()), 0xFFFD,
                       nullptr, &err);
  if (U_FAILURE(err)) return std::string(word);
  err = U_ZERO_ERROR;
  int32_t lower_len = u_strToLower(nullptr, 0, wide.data(), len16, "", &err);
  std::u16string lower(static_cast<std::size_t>(lower_len), u'\0');
  err = U_ZERO_ERROR;
  u_strToLower(lower.data(), lower_len, wide.data(), len16, "", &err);
  if (U_FAILURE(err)) return std::string(word);
  err = U_ZERO_ERROR;
  int32_t len8 = 0;
  u_strToUTF8(nullptr, 0, &len8, lower.data(), lower_len, &err);
  std::string out(static_cast<std::size_t>(len8), '\0');
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), len8, nullptr, lower.data(), lower_len, &err);
  if (U_FAILURE(err)) return std::string(word);
  return out;
}

// Runs of Unicode white space separate the words, and no empty words are produced. Example: "  a
// bc " gives ["a", "bc"]. The views point into s.
std::vector<std::string_view> split_whitespace(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0, start = 0;
  bool in_word = false;
  while (i < s.size()) {
    std::size_t at = i;
    bool white = is_white(next_cp(s, i));
    if (white && in_word) words.push_back(s.substr(start, at - start));
    if (!white && !in_word) start = at;
    in_word = !white;
  }
  if (in_word) words.push_back(s.substr(start));
  return words;
}

void append_list(std::string& out, const std::vector<std::string>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    platform::json::append_quoted(out, items[i]);
  }
  out += ']';
}

// Reader calls signal trouble with a truthy result. The members may come in any order, and unknown
// keys are skipped. Each of the four known keys must appear exactly once, since a repeat fails at
// once. summary must be text and the other three lists of text.
bool read_object(JsonReader& r, AiResponse& out) {
  static constexpr std::string_view names[] = {"summary", "tags", "entities", "connections"};
  bool seen[4] = {};
  bool first = true, more = false;
  std::string key;
  r.take();
  while (true) {
    if (r.next_key(first, more)) return false;
    if (!more) break;
    if (r.read_string(key) || r.expect_colon()) return false;
    int field = -1;
    for (int i = 0; i < 4; ++i)
      if (key == names[i]) field = i;
    if (field < 0) {
      if (r.skip_value()) return false;
      continue;
    }
    if (seen[field]) return false;
    seen[field] = true;
    platform::json::Fault f;
    switch (field) {
      case 0: f = platform::json::read_text(r, out.summary); break;
      case 1: f = platform::json::read_text_list(r, out.tags); break;
      case 2: f = platform::json::read_text_list(r, out.entities); break;
      default: f = platform::json::read_text_list(r, out.connections); break;
    }
    if (f) return false;
  }
  // Succeeds only when all four were seen and the closing brace follows.
  return seen[0] && seen[1] && seen[2] && seen[3] && !r.end_object();
}

// Positional form: exactly four elements, read as summary, tags, entities, connections. Fewer fail
// in next_element, and a fifth makes end_list fail.
bool read_list(JsonReader& r, AiResponse& out) {
  r.take();
  bool first = true, more = false;
  for (int i = 0; i < 4; ++i) {
    if (r.next_element(first, more) || !more) return false;
    platform::json::Fault f = i == 0   ? platform::json::read_text(r, out.summary)
                              : i == 1 ? platform::json::read_text_list(r, out.tags)
                              : i == 2 ? platform::json::read_text_list(r, out.entities)
                                       : platform::json::read_text_list(r, out.connections);
    if (f) return false;
  }
  return !r.end_list();
}

}  // namespace

// Writes the members by hand in declared order, escaping through append_quoted.
std::string to_json(const AiResponse& a) {
  std::string out = "{\"summary\":";
  platform::json::append_quoted(out, a.summary);
  out += ",\"tags\":";
  append_list(out, a.tags);
  out += ",\"entities\":";
  append_list(out, a.entities);
  out += ",\"connections\":";
  append_list(out, a.connections);
  out += '}';
  return out;
}

// The reserve covers the exact final length, so the three appends need one allocation.
std::string analysis_prompt(std::string_view text) {
  std::string prompt;
  prompt.reserve(ANALYSIS_PROMPT_HEAD.size() + text.size() + ANALYSIS_PROMPT_TAIL.size());
  prompt.append(ANALYSIS_PROMPT_HEAD).append(text).append(ANALYSIS_PROMPT_TAIL);
  return prompt;
}

// Trims white space, then repeated leading "```json" or "```" and trailing "```", then white space
// again. The last trim removes the newline after a fence. Example: "  ```json\n{...}\n```  "
// becomes "{...}". The match is case-sensitive, so "```JSON" is left in place.
std::string clean_model_reply(std::string_view reply) {
  std::string_view s = trim_ws(reply);
  while (s.starts_with("```json")) s.remove_prefix(7);
  while (s.starts_with("```")) s.remove_prefix(3);
  while (s.ends_with("```")) s.remove_suffix(3);
  return std::string(trim_ws(s));
}

// Empty text gives no lines, and a final line feed adds no empty last line. Example: "a\r\nb\n"
// gives ["a", "b"]. A carriage return not followed by a line feed is kept.
std::vector<std::string_view> reply_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// The first line containing "summary" (case-sensitive) decides the result, even when it has no
// colon and yields "". The text between the first and second colons is kept after trimming.
// Example: "summary: Weekly plan" gives "Weekly plan".
std::string summary_from_lines(const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) {
    if (line.find("summary") == std::string_view::npos) continue;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return "";
    std::string_view part = line.substr(colon + 1);
    part = part.substr(0, part.find(':'));
    return std::string(trim_ws(trim_char(part, '"')));
  }
  return "";
}

// Line-based reading for replies that are not valid JSON. A line containing the quoted key opens
// the section. An empty line, or one starting with { or }, closes it. Inside, only lines starting
// with '-' or '"' or holding a colon count, and their quotes, leading "- " and every comma are
// removed. Example: lines "\"tags\":", "- work", "- ideas, later" give ["work", "ideas later"].
std::vector<std::string> extract_list(std::string_view reply, std::string_view key) {
  std::vector<std::string> items;
  std::string quoted_key = "\"" + std::string(key) + "\"";
  bool in_section = false;
  for (std::string_view line : reply_lines(reply)) {
    std::string_view test = trim_ws(trim_char(trim_char(trim_ws(line), ','), '"'));
    if (test.find(quoted_key) != std::string_view::npos) {
      in_section = true;
      continue;
    }
    if (test.empty() || test.front() == '{' || test.front() == '}') {
      in_section = false;
      continue;
    }
    if (!in_section) continue;
    if (test.front() != '-' && test.front() != '"' && test.find(':') == std::string_view::npos) continue;
    std::string_view item = trim_char(test, '"');
    while (item.starts_with("- ")) item.remove_prefix(2);
    item = trim_ws(item);
    if (item.empty() || item == ",") continue;
    std::string joined;
    for (char c : item)
      if (c != ',') joined += c;
    std::string_view kept = trim_ws(joined);
    if (!kept.empty()) items.emplace_back(kept);
  }
  return items;
}

// An exact byte comparison against the 83 listed words.
bool is_stop_word(std::string_view word) {
  return std::find(STOP_WORDS.begin(), STOP_WORDS.end(), word) != STOP_WORDS.end();
}

// Words under 5 bytes are skipped; bytes, not letters, so "été" passes. The stop-word test sees
// the original case. What survives is lowercased, stripped of outer non-alphanumerics, sorted,
// deduplicated, and cut to the first five alphabetically. Example: "Project, project! deadlines"
// gives ["deadlines", "project"].
std::vector<std::string> extract_keywords(std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view word : split_whitespace(text)) {
    if (word.size() < 5) continue;
    if (is_stop_word(word)) continue;
    std::string lower = lowercase(word);
    std::string_view kept = trim_cp(std::string_view(lower), [](UChar32 c) { return !is_alnum(c); });
    if (!kept.empty()) words.emplace_back(kept);
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  if (words.size() > 5) words.resize(5);
  return words;
}

// Only a top-level object or list is accepted. expect_end rejects anything left after the value,
// so trailing prose falls back to the line reading.
std::optional<AiResponse> read_ai_response(std::string_view cleaned) {
  JsonReader r(cleaned);
  auto peek = r.skip_ws();
  if (!peek || !r.enter()) return std::nullopt;
  AiResponse out;
  bool ok = *peek == '{' ? read_object(r, out) : *peek == '[' ? read_list(r, out) : false;
  if (!ok || r.expect_end()) return std::nullopt;
  return out;
}

// Never fails. When the strict reading does not succeed, each part is read from the lines
// separately, and anything not found stays empty.
AiResponse analysis_from_reply(std::string_view reply) {
  std::string cleaned = clean_model_reply(reply);
  if (auto direct = read_ai_response(cleaned)) return std::move(*direct);
  AiResponse out;
  out.summary = summary_from_lines(reply_lines(cleaned));
  out.tags = extract_list(cleaned, "tags");
  out.entities = extract_list(cleaned, "entities");
  out.connections = extract_list(cleaned, "connections");
  return out;
}

// Example: "buy milk today" gives summary "3 words captured". Tags come from extract_keywords, and
// entities and connections stay empty.
AiResponse offline_analysis(std::string_view text) {
  AiResponse out;
  out.summary = std::to_string(split_whitespace(text).size()) + " words captured";
  out.tags = extract_keywords(text);
  return out;
}

}  // namespace quorvane
