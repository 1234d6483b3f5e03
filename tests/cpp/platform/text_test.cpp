// One rule for well-formed UTF-8, answered alike by every reader and writer of texts: the JSON
// reader, the JSON writers (ours and the library's replacing dump), the SQL answer, the scheme's
// path decoding and page documents.
#include "platform/text.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/facilities/sql/sql_values.hpp"
#include "platform/invocation.hpp"
#include "platform/json/json_reader.hpp"
#include "platform/json/json_writer.hpp"
#include "platform/scheme_rules.hpp"
#include "support/packed_assets.hpp"

namespace {

using namespace std::string_literals;

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
  std::string bytes;
  std::string well_formed;  // the text made well-formed: the bytes themselves when they are
};

const std::vector<Case> kCases = {
    // Well-formed, kept byte for byte: the ends of every range of the table.
    {"", ""},
    {"plain words", "plain words"},
    {"a\0b"s, "a\0b"s},
    {"\x7F", "\x7F"},
    {"\xC2\x80 \xDF\xBF", "\xC2\x80 \xDF\xBF"},
    {"\xE0\xA0\x80 \xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF", "\xE0\xA0\x80 \xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF"},
    {"\xF0\x90\x80\x80 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
    // A sequence across the eight-byte steps the check takes over plain text.
    {"1234567\xE2\x82\xAC" "89abcdef", "1234567\xE2\x82\xAC" "89abcdef"},
    // Broken: one U+FFFD per maximal subpart.
    {"\x80", R},
    {"\xBF\x80", R + R},
    {"\xC0\xAF", R + R},                    // overlong "/"
    {"\xC1\xBF", R + R},
    {"\xC3", R},                            // cut short at the end
    {"\xC3(", R + "("},
    {"\xE0\xA0", R},                        // one, not one per byte
    {"\xE0\xA0" "A", R + "A"},
    {"\xE0\x80\xAF", R + R + R},            // overlong: E0 takes A0..BF only
    {"\xED\xA0\x80", R + R + R},            // a surrogate
    {"\xED\xBF\xBF", R + R + R},
    {"\xF0\x80\x80\x80", R + R + R + R},    // overlong
    {"\xF0\x9F\x98", R},
    {"\xF0\x9F\x98" "A", R + "A"},
    {"\xF4\x90\x80\x80", R + R + R + R},    // above U+10FFFF
    {"\xF5\x80\x80\x80", R + R + R + R},
    {"\xF8\x88\x80\x80\x80", R + R + R + R + R},
    {"\xFE\xFF", R + R},
    {"12345678\xFF" "12345678", "12345678" + R + "12345678"},
    {"1234567\x80" "89", "1234567" + R + "89"},    // a lone continuation byte inside an eight-byte step
    // The Unicode Standard's own example of maximal subparts.
    {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + R + R + R + "b" + R + "c" + R + R + "d"},
};

bool well_formed(const Case& c) { return c.bytes == c.well_formed; }

std::string percent_encoded(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += '%';
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
  return out;
}

TEST(WellFormedUtf8, TheRuleItself) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(platform::is_well_formed_utf8(c.bytes), well_formed(c));
    EXPECT_EQ(platform::to_well_formed_utf8(c.bytes), c.well_formed);
  }
}

TEST(WellFormedUtf8, TheJsonReaderTakesWhatIsWellFormedAndRefusesTheRest) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Quoted as our writer quotes: the controls escaped as JSON asks, every other byte as it is.
    const std::string src = platform::json::quoted(c.bytes);
    platform::json::JsonReader reader(src);
    std::string out;
    platform::json::Fault fault = reader.read_string(out);
    if (well_formed(c)) {
      EXPECT_FALSE(fault) << fault->message();
      EXPECT_EQ(out, c.bytes);
    } else {
      ASSERT_TRUE(fault);
      EXPECT_EQ(fault->text, "invalid unicode code point");
    }
  }
}

TEST(WellFormedUtf8, EveryWriterAnswersTheSameText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const std::string quoted = platform::json::quoted(c.well_formed);
    // The answers built as JSON values (Responder::resolve) replace with the library's dump.
    EXPECT_EQ(platform::Json(c.bytes).dump(-1, ' ', false, platform::Json::error_handler_t::replace), quoted);
    // A request path under our scheme.
    EXPECT_EQ(platform::percent_decode(percent_encoded(c.bytes)), c.well_formed);
  }
}

TEST(WellFormedUtf8, APageDocumentIsServedWellFormed) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const test_support::PackedAssets assets({{"/index.html", "<p>" + c.bytes + "</p>"}});
    auto answer = platform::answer_scheme_request(assets.map(), "quorvane://localhost/", "quorvane://localhost");
    EXPECT_EQ(answer.body, "<p>" + c.well_formed + "</p>");
  }
}

TEST(WellFormedUtf8, AStoredTextComesBackAsItselfOrAsNull) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ?1", -1, &stmt, nullptr), SQLITE_OK);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    sqlite3_reset(stmt);
    ASSERT_EQ(sqlite3_bind_text(stmt, 1, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    ASSERT_EQ(sqlite3_column_type(stmt, 0), SQLITE_TEXT);
    std::string out;
    platform::append_column_value(out, stmt, 0);
    EXPECT_EQ(out, well_formed(c) ? platform::json::quoted(c.bytes) : "null");
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(HexValue, DigitsOfEitherCase) {
  const std::string digits = "0123456789abcdef";
  for (int v = 0; v < 16; ++v) {
    EXPECT_EQ(platform::hex_value(digits[static_cast<size_t>(v)]), v);
    EXPECT_EQ(platform::hex_value(static_cast<char>(std::toupper(digits[static_cast<size_t>(v)]))), v);
  }
  for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xFF'}) EXPECT_EQ(platform::hex_value(c), -1) << int(c);
}

}  // namespace
