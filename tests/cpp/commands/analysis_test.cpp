/*
 * Checks the text helpers behind note analysis: the prompt built around the user's text, the
 * stop-word list, cleaning a model reply of code fences and blanks, and reading that reply either
 * as a strict JSON record or, failing that, line by line. analysis_from_reply joins these: a reply
 * that parses as the record is taken whole, and any other reply is read with the line rules that
 * summary_from_lines and extract_list show here. extract_keywords and offline_analysis build a
 * result with no model at all, from the words of the text itself.
 */
#include "host/commands/analysis.hpp"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using List = std::vector<std::string>;

// The template holds a "{}" at offset 198 that the text replaces, with 7 characters after it, so
// an empty text gives 198 + 7 = 205 characters ending in "\n\nText: \n\nJSON:". Braces and quotes
// inside the text itself are inserted as they are and never filled in again.
TEST(AnalysisPrompt, WrapsTheTextUnchanged) {
  std::string empty = analysis_prompt("");
  EXPECT_EQ(empty.size(), 198u + 7u);
  EXPECT_EQ(empty.substr(190), "\n\nText: \n\nJSON:");
  std::string text = "a {} \"b\"\n";
  EXPECT_EQ(analysis_prompt(text), std::string(ANALYSIS_PROMPT.substr(0, 198)) + text + "\n\nJSON:");
  EXPECT_EQ(ANALYSIS_PROMPT.substr(198, 2), "{}");
}

// The match is exact and case-sensitive: no trimming, no lowercasing and no punctuation removed,
// and the empty string is not a stop word.
TEST(StopWords, MatchOnlyTheExactListedWord) {
  for (const char* word : {"the", "a", "i", "shall", "further", "between", "their", "nor", "any"})
    EXPECT_TRUE(is_stop_word(word)) << word;
  for (const char* word : {"The", "SHALL", "about,", " the", "note", "all", "only", "which", "here", ""})
    EXPECT_FALSE(is_stop_word(word)) << word;
}

// Whitespace goes from both ends, non-ASCII spaces included; a leading "```json" is removed as
// often as it repeats, and trailing fences likewise. The language tag matches only in lower case,
// so "```JSON" loses just its backticks and keeps "JSON".
TEST(CleanModelReply, StripsFencesAndWhitespace) {
  struct Case {
    std::string in, out;
  };
  for (const auto& c : std::vector<Case>{
           {"  ```json\n{}\n```  ", "{}"},
           {"```json```json{}", "{}"},
           {"```JSON\n{}\n```", "JSON\n{}"},
           {"```\n[1]\n``````", "[1]"},
           {"\xE3\x80\x80\xC2\xA0 x \xE2\x80\xA8", "x"},  // ideographic space, no-break space, line separator
           {"``` ```", ""},
           {"", ""},
       })
    EXPECT_EQ(clean_model_reply(c.in), c.out) << c.in;
}

// A line feed ends a line, and a carriage return just before it is dropped, but a lone trailing
// "\r" stays. The final line feed makes no empty last line, while an empty line between two others
// is kept.
TEST(ReplyLines, SplitsAtLineFeeds) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(reply_lines(""), V{});
  EXPECT_EQ(reply_lines("a\r\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(reply_lines("a\n\nb\r"), (V{"a", "", "b\r"}));
}

// The first line containing lower-case "summary" is used even without a colon, and then the result
// is empty. Its text runs from the first colon to the next; quotes are stripped from the ends,
// then whitespace. For example, "summary: meeting at 10:30" gives " meeting at 10", then "meeting
// at 10". Because quotes go before blanks, " "quoted"  " keeps its quotes.
TEST(SummaryFromLines, TakesTheFirstSummaryLine) {
  struct Case {
    std::string reply, summary;
  };
  for (const auto& c : std::vector<Case>{
           {"summary: meeting at 10:30", "meeting at 10"},
           {"Summary: capital\nsummary: \"quoted\"  ", "\"quoted\""},
           {"summary:\"quoted\"", "quoted"},
           {"  \"summary\": \"A plan.\",", "\"A plan.\","},
           {"the summary line without colon\nsummary: later", ""},
           {"nothing here", ""},
           {"summary:", ""},
       })
    EXPECT_EQ(summary_from_lines(reply_lines(c.reply)), c.summary) << c.reply;
}

// A section starts at a line ending in the quoted key and a colon, so ""tags": [" starts none. It
// runs until a blank line or a "}" line. Lines naming other keys stay inside it, duplicates are
// kept, and commas inside an item are dropped: "- alpha, beta" gives "alpha beta".
TEST(ExtractList, ReadsSectionsLineByLine) {
  struct Case {
    std::string reply, key;
    List items;
  };
  for (const auto& c : std::vector<Case>{
           {"{\"tags\":\n- planning\n- work\n}", "tags", {"planning", "work"}},
           {"x \"tags\":\n- \"planning\"", "tags", {"\"planning"}},
           {"x \"tags\":\n\"word\",\n\"entities\": []", "tags", {"entities\": []"}},
           {"x \"tags\":\n- alpha, beta", "tags", {"alpha beta"}},
           {"x \"tags\":\nplain words\n-\n- - - deep\n- ,\n\nafter: blank", "tags", {"-", "deep", "-"}},
           {"\"tags\": [\n\"a\"\n]", "tags", {}},
           {"x \"tags\":\n- a\n}\n- b", "tags", {"a"}},
           {"x \"entities\":\n- e1\nx \"tags\":\n- t1", "entities", {"e1", "x \"tags\":", "t1"}},
           {"x \"tags\":\n- dup\n- dup", "tags", {"dup", "dup"}},
       })
    EXPECT_EQ(extract_list(c.reply, c.key), c.items) << c.reply;
}

// To be taken as the record, the cleaned reply must be one of two shapes. It can be an object with
// exactly one string summary and three lists of strings, in any order, with extra members ignored.
// It can also be a four-element list. Any other shape falls back to the line rules. With "```JSON"
// the cleaned text starts with "JSON", so the record line is read as a summary line: the piece
// between its first two colons, with end quotes stripped, gives S","tags.
TEST(AnalysisFromReply, ReadsTheRecordOrFallsBackToLines) {
  struct Case {
    const char* name;
    std::string reply, json;
  };
  for (const auto& c : std::vector<Case>{
           {"fenced object with an extra member",
            "```json\n{\"summary\":\"S\",\"confidence\":{\"x\":[1,null]},\"tags\":[\"a\",\"\"],\"entities\":[\"e\"],"
            "\"connections\":[]}\n```",
            R"({"summary":"S","tags":["a",""],"entities":["e"],"connections":[]})"},
           {"members in another order", "{\"connections\":[\"c\"],\"entities\":[],\"tags\":[],\"summary\":\" s \"}",
            R"({"summary":" s ","tags":[],"entities":[],"connections":["c"]})"},
           {"four-element list", "[\"s\",[\"t\"],[],[\"c\"]]",
            R"({"summary":"s","tags":["t"],"entities":[],"connections":["c"]})"},
           {"pretty-printed after prose",
            "Here is the JSON:\n{\n  \"summary\": \"A plan.\",\n  \"tags\": [\"a\", \"b\"],\n  \"entities\": [],\n"
            "  \"connections\": []\n}",
            R"({"summary":"\"A plan.\",","tags":[],"entities":[],"connections":[]})"},
           {"capital JSON after the fence",
            "```JSON\n{\"summary\":\"S\",\"tags\":[],\"entities\":[],\"connections\":[]}\n```",
            R"({"summary":"S\",\"tags","tags":[],"entities":[],"connections":[]})"},
           {"a member given twice", "{\"summary\":\"a\",\"summary\":\"b\",\"tags\":[],\"entities\":[],\"connections\":[]}",
            R"({"summary":"a\",\"summary","tags":[],"entities":[],"connections":[]})"},
           {"a null member", "{\"summary\":null,\"tags\":[],\"entities\":[],\"connections\":[]}",
            R"({"summary":"null,\"tags","tags":[],"entities":[],"connections":[]})"},
           {"a missing member", "{\"summary\":\"x\",\"tags\":[],\"entities\":[]}",
            R"({"summary":"x\",\"tags","tags":[],"entities":[],"connections":[]})"},
           {"a three-element list", "[\"s\",[],[]]", R"({"summary":"","tags":[],"entities":[],"connections":[]})"},
           {"a number in a list", "{\"summary\":\"x\",\"tags\":[1],\"entities\":[],\"connections\":[]}",
            R"({"summary":"x\",\"tags","tags":[],"entities":[],"connections":[]})"},
           {"empty reply", "", R"({"summary":"","tags":[],"entities":[],"connections":[]})"},
           {"only blanks and fences", "  ```json ``` \n", R"({"summary":"","tags":[],"entities":[],"connections":[]})"},
           {"loose lines",
            "summary: \"Weekly sync\"\nTags \"tags\":\n- planning\n- work\n\nentities \"entities\":\n- Bob, Alice\n",
            R"({"summary":"\"Weekly sync","tags":["planning","work"],"entities":["Bob Alice"],"connections":[]})"},
       })
    EXPECT_EQ(to_json(analysis_from_reply(c.reply)), c.json) << c.name;
}

// Tokens split at any whitespace, Unicode spaces included, and each token counts toward "N words
// captured", even "(((((" that yields nothing. A token is kept when it is longer than four bytes
// before punctuation is trimmed from its ends, so "dogs!" stays while "lazy" and "fox," go. It is
// then lowercased by Unicode rules, and stop words drop out. The result is sorted, without
// duplicates, and holds at most five words: the seven qualifying words give five.
TEST(ExtractKeywords, TakesLongNonStopWords) {
  struct Case {
    std::string text;
    List tags;
    std::string summary;
  };
  for (const auto& c : std::vector<Case>{
           {"The Quick brown fox, jumping over the lazy dogs!", {"brown", "dogs", "jumping", "quick"}, "9 words captured"},
           {"Before about, should", {"about", "before"}, "3 words captured"},
           {"", {}, "0 words captured"},
           {"single", {"single"}, "1 words captured"},
           {"hi!!!", {"hi"}, "1 words captured"},
           {"zebra yellow xylophone whale violet umbrella tiger", {"tiger", "umbrella", "violet", "whale", "xylophone"},
            "7 words captured"},
           {"apple Apple apple.", {"apple"}, "3 words captured"},
           {"appletree apple", {"apple", "appletree"}, "2 words captured"},
           {"((((( 12345 \xC2\xBD\xC2\xBD\xC2\xBD", {"12345", "\xC2\xBD\xC2\xBD\xC2\xBD"}, "3 words captured"},
           {"\xC3\x89" "COLE\xE3\x80\x80\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xC4\xB0stanbul",
            {"i\xCC\x87stanbul", "\xC3\xA9" "cole", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"}, "3 words captured"},
           {"\t tab\nseparated\xE2\x80\x83words  ", {"separated", "words"}, "3 words captured"},
       }) {
    EXPECT_EQ(extract_keywords(c.text), c.tags) << c.text;
    // offline_analysis repeats these tags with empty entities and connections, and its count has
    // no singular form ("1 words captured").
    AiResponse offline = offline_analysis(c.text);
    EXPECT_EQ(offline.summary, c.summary) << c.text;
    EXPECT_EQ(offline.tags, c.tags);
    EXPECT_TRUE(offline.entities.empty() && offline.connections.empty());
  }
}

TEST(AiResponseJson, EscapesTexts) {
  AiResponse a{"q\"\\\n\x1f/\xC3\xA9", {"t"}, {}, {"", "c"}};
  EXPECT_EQ(to_json(a), "{\"summary\":\"q\\\"\\\\\\n\\u001f/\xC3\xA9\",\"tags\":[\"t\"],\"entities\":[],\"connections\":[\"\",\"c\"]}");
}

}  // namespace
}  // namespace quorvane
