// The lenient option readers the facilities share: what they take and what they pass over.
#include "platform/args.hpp"

#include <gtest/gtest.h>

namespace {

using platform::CommandArgs;
using platform::Json;

// optional_text gives a value only for strings, the empty string included. optional_flag is true
// only for boolean true. Numbers, null and absent keys give nothing and false.
TEST(LenientOptions, TakeOnlyTheirOwnKind) {
  const Json options = {{"title", "T"}, {"empty", ""}, {"num", 3}, {"yes", true}, {"no", false}, {"null", nullptr}};
  const std::vector<std::tuple<const char*, std::optional<std::string>, bool>> cases = {
      {"title", "T", false}, {"empty", "", false},        {"num", std::nullopt, false},
      {"yes", std::nullopt, true}, {"no", std::nullopt, false}, {"null", std::nullopt, false},
      {"absent", std::nullopt, false},
  };
  for (const auto& [key, text, flag] : cases) {
    EXPECT_EQ(CommandArgs::optional_text(options, key), text) << key;
    EXPECT_EQ(CommandArgs::optional_flag(options, key), flag) << key;
  }
  // Options that are not an object give nothing for any key instead of failing.
  for (const Json& not_an_object : {Json::array({"title"}), Json("title"), Json(nullptr)}) {
    EXPECT_EQ(CommandArgs::optional_text(not_an_object, "title"), std::nullopt);
    EXPECT_FALSE(CommandArgs::optional_flag(not_an_object, "title"));
  }
}

}  // namespace
