#include "platform/ascii.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AsciiLower, TurnsOnlyTheAsciiCapitals) {
  EXPECT_EQ(platform::ascii_lower("Ctrl+Shift+K"), "ctrl+shift+k");
  EXPECT_EQ(platform::ascii_lower("@AZ[`az{"), "@az[`az{");
  EXPECT_EQ(platform::ascii_lower(""), "");
}

TEST(AsciiLower, LeavesOtherBytesAsTheyWere) {
  // "İSTANBUL" in UTF-8: the dotted capital's two bytes stay, the ASCII letters fall.
  EXPECT_EQ(platform::ascii_lower("\xC4\xB0STANBUL"), "\xC4\xB0stanbul");
  EXPECT_EQ(platform::ascii_lower(std::string_view("A\0B", 3)), std::string("a\0b", 3));
}

}  // namespace
