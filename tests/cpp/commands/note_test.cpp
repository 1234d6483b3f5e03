/*
 * Tests parse_note_list and note_list_to_json, which read and write the JSON array of notes.
 * Parsing is strict about field names and types and reports only the first fault, as a message
 * with a line and column. Writing uses a fixed two-space layout and minimal escaping, and what it
 * writes parses back to equal notes.
 */
#include "host/commands/note.hpp"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const char* kFullNote =
    R"({"id":"n1","title":"T\u00e9 \"q\"","content":"line\nnext","tags":["a",""],"entities":[],)"
    R"("connections":["c"],"summary":"","source":"text","image":"/p.png",)"
    R"("created_at":"2024-01-02T03:04:05.678Z","updated_at":"2024-01-02T03:04:05.678Z"})";

Note full_note() {
  return Note{"n1", "T\xC3\xA9 \"q\"", "line\nnext", {"a", ""}, {}, {"c"}, "", "text", "/p.png",
              "2024-01-02T03:04:05.678Z", "2024-01-02T03:04:05.678Z"};
}

// Whitespace around and between elements is allowed, and notes keep their order.
TEST(ParseNoteList, ReadsNotesInOrder) {
  auto r = parse_note_list(std::string(" [") + kFullNote + ",\n" + kFullNote + "] \n");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r.value().size(), 2u);
  EXPECT_EQ(r.value()[0], full_note());
  EXPECT_EQ(r.value()[1], full_note());

  auto empty = parse_note_list("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().empty());
}

// Members may come in any order, and a missing image becomes empty. Unknown members are skipped
// whatever they contain, nested values and a surrogate-pair escape included.
TEST(ParseNoteList, ImageMayBeAbsentAndExtraKeysAreSkipped) {
  std::string note = R"({"updated_at":"u","extra":{"deep":[1,{"x":null}],"s":"\ud83d\ude00"},"created_at":"c",)"
                     R"("source":"","summary":"s","connections":[],"entities":["e"],"tags":[],"content":"",)"
                     R"("title":"","id":"i"})";
  auto r = parse_note_list("[" + note + "]");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value()[0], (Note{"i", "", "", {}, {"e"}, {}, "s", "", "", "c", "u"}));
}

TEST(ParseNoteList, ReportsTheFirstFaultWithItsPlace) {
  struct Case {
    std::string json, error;
  };
  for (const auto& c : std::vector<Case>{
           {"", "EOF while parsing a value at line 1 column 0"},
           {"  \n ", "EOF while parsing a value at line 2 column 1"},
           {"[] x", "trailing characters at line 1 column 4"},
           {"[][]", "trailing characters at line 1 column 3"},
           {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
           {"null", "invalid type: null, expected a sequence at line 1 column 4"},
           {"\"notes\"", "invalid type: string \"notes\", expected a sequence at line 1 column 7"},
           {"[", "EOF while parsing a list at line 1 column 1"},
           {"[5]", "invalid type: integer `5`, expected struct Note at line 1 column 2"},
           {"[\"x\"]", "invalid type: string \"x\", expected struct Note at line 1 column 4"},
           {"[,]", "expected value at line 1 column 2"},
           {R"([{"image":null}])", "invalid type: null, expected a string at line 1 column 14"},
           {R"([{"id":"1"}])", "missing field `title` at line 1 column 10"},
           {R"([{"id":"i","Title":"t"}])", "missing field `title` at line 1 column 22"},
           {"[\n  {\n  }\n]", "missing field `id` at line 3 column 2"},
           {R"([{"tags":[],"tags":[]}])", "duplicate field `tags` at line 1 column 18"},
           {R"([{"tags":["a",1]}])", "invalid type: integer `1`, expected a string at line 1 column 15"},
           {R"([{"tags":"a"}])", "invalid type: string \"a\", expected a sequence at line 1 column 12"},
           {R"([{"tags":null}])", "invalid type: null, expected a sequence at line 1 column 13"},
           {R"([{"id":[]}])", "invalid type: sequence, expected a string at line 1 column 7"},
           {R"([{"id":{}}])", "invalid type: map, expected a string at line 1 column 7"},
           {R"([{"id":true}])", "invalid type: boolean `true`, expected a string at line 1 column 11"},
           {R"([{"id":1.5}])", "invalid type: floating point `1.5`, expected a string at line 1 column 10"},
           {R"([{"id":-2}])", "invalid type: integer `-2`, expected a string at line 1 column 9"},
           {R"([{"id":5,"title":5}])", "invalid type: integer `5`, expected a string at line 1 column 8"},
           {R"([{"id":"a)", "EOF while parsing a string at line 1 column 9"},
           {R"([{"id" "a"}])", "expected `:` at line 1 column 8"},
           {R"([{"id":"\q"}])", "invalid escape at line 1 column 10"},
           {"[{\"id\":\"a\nb\"}]", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
           {R"([{5:1}])", "key must be a string at line 1 column 3"},
           {R"([{"x":tru}])", "expected ident at line 1 column 10"},
           {R"([{"x":[1,]}])", "trailing comma at line 1 column 10"},
           {R"([{"x":01}])", "invalid number at line 1 column 8"},
           {R"([{"x":1 2}])", "expected `,` or `}` at line 1 column 9"},
           {R"([{"x":1}{}])", "missing field `id` at line 1 column 7"},
       }) {
    auto r = parse_note_list(c.json);
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

// 10000 nested lists inside a member that would otherwise be skipped still hit the nesting limit
// and come back as an error.
TEST(ParseNoteList, DeepNestingIsAFaultNotACrash) {
  std::string deep = "[{\"x\":" + std::string(10000, '[') + std::string(10000, ']') + "}]";
  auto r = parse_note_list(deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("recursion limit exceeded at line 1 column ", 0), 0u) << r.error();
}

// The layout uses two-space indentation with one member per line in a fixed order. Empty lists are
// written as "[]", and image is always written, even when empty.
TEST(NoteListToJson, WritesTheIndentedLayout) {
  EXPECT_EQ(note_list_to_json({}), "[]");
  Note n{"i", "t", "c", {"a", "b"}, {}, {}, "", "text", "", "C", "U"};
  const char* one =
      "[\n"
      "  {\n"
      "    \"id\": \"i\",\n"
      "    \"title\": \"t\",\n"
      "    \"content\": \"c\",\n"
      "    \"tags\": [\n"
      "      \"a\",\n"
      "      \"b\"\n"
      "    ],\n"
      "    \"entities\": [],\n"
      "    \"connections\": [],\n"
      "    \"summary\": \"\",\n"
      "    \"source\": \"text\",\n"
      "    \"image\": \"\",\n"
      "    \"created_at\": \"C\",\n"
      "    \"updated_at\": \"U\"\n"
      "  }";
  EXPECT_EQ(note_list_to_json({n}), std::string(one) + "\n]");
  // Notes are joined by ",\n"; dropping the first two characters of one note's text removes its
  // opening "[\n".
  EXPECT_EQ(note_list_to_json({n, n}), std::string(one) + ",\n" + std::string(one).substr(2) + "\n]");
}

TEST(NoteListToJson, EscapesOnlyQuotesBackslashesAndControls) {
  Note n{};
  n.title = "\"\\/\b\f\n\r\t\x01\x1f\x7f\xC3\xA9\xF0\x9F\x98\x80";
  std::string out = note_list_to_json({n});
  EXPECT_NE(out.find("\"title\": \"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xC3\xA9\xF0\x9F\x98\x80\",\n"), std::string::npos)
      << out;
  auto back = parse_note_list(out);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back.value()[0], n);
}

}  // namespace
}  // namespace quorvane
