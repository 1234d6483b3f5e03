// Outside JSON is parsed within a size and a nesting limit.
#include "platform/json/bounded_parse.hpp"

#include <gtest/gtest.h>

namespace {

using platform::json::kMaxNesting;
using platform::json::parse_bounded;

// Builds levels nested empty arrays; lists(2) is "[[]]".
std::string lists(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Exactly kMaxNesting levels are read and one more is refused. An enclosing object counts as a
// level too, as the last two cases show.
TEST(BoundedParse, NestingUpToTheLimitIsRead) {
  struct Case {
    std::string text;
    bool ok;
  };
  const std::vector<Case> cases = {
      {lists(kMaxNesting), true},
      {lists(kMaxNesting + 1), false},
      {lists(1000000), false},
      // Brackets inside texts are no nesting, escaped quotes included.
      {"[\"" + std::string(10000, '[') + "\"]", true},
      {R"(["\"[[[[", {"a": []}])", true},
      {"{\"a\":" + lists(kMaxNesting - 1) + "}", true},
      {"{\"a\":" + lists(kMaxNesting) + "}", false},
  };
  for (const auto& c : cases) {
    // A 16 MiB (16,777,216-byte) size limit, far above every input here, so only nesting decides.
    auto r = parse_bounded(c.text, 1u << 24);
    EXPECT_EQ(static_cast<bool>(r), c.ok) << c.text.substr(0, 40);
    // The message is checked only for the long bracket inputs, which are refused for nesting.
    if (!c.ok && c.text.size() > 2 * kMaxNesting) {
      EXPECT_EQ(r.error(), "nested deeper than 512 levels");
    }
  }
}

// The size limit includes its bound: 7 bytes pass at 7 and fail at 6. A lone high surrogate, empty
// text and a trailing comma are refused.
TEST(BoundedParse, RefusalsSayWhy) {
  EXPECT_EQ(parse_bounded("[1,2,3]", 6).error(), "larger than 6 bytes");
  EXPECT_TRUE(parse_bounded("[1,2,3]", 7));
  auto surrogate = parse_bounded(R"({"db":"\ud800"})", 1024);
  ASSERT_FALSE(surrogate);
  EXPECT_NE(surrogate.error().find("surrogate"), std::string::npos) << surrogate.error();
  EXPECT_FALSE(parse_bounded("", 1024));
  EXPECT_FALSE(parse_bounded("{\"a\":1,}", 1024));
  auto fine = parse_bounded(R"({"db":"sqlite:x.db","n":[1,{"b":null}]})", 1024);
  ASSERT_TRUE(fine) << fine.error();
  EXPECT_EQ(fine.value()["n"][1], (platform::Json{{"b", nullptr}}));
}

}  // namespace
