/*
 * These tests check how platform::version_numbers reads major, minor and micro from a dotted
 * string. A missing part counts as zero, and text after the third number is ignored. An unreadable
 * part stops the reading, so later parts stay zero. A first number too large for the result makes
 * all three zero. numbers() packs the result into a tuple so each check compares all three at
 * once.
 */
#include "platform/version_numbers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

std::tuple<unsigned, unsigned, unsigned> numbers(std::string_view version) {
  auto v = platform::version_numbers(version);
  return {v.major, v.minor, v.micro};
}

TEST(VersionNumbers, ReadsTheThreeNumbers) {
  EXPECT_EQ(numbers("1.0.0"), std::make_tuple(1u, 0u, 0u));
  EXPECT_EQ(numbers("12.34.567"), std::make_tuple(12u, 34u, 567u));
}

TEST(VersionNumbers, MissingOrUnreadableNumbersAreNought) {
  EXPECT_EQ(numbers("2.1"), std::make_tuple(2u, 1u, 0u));
  EXPECT_EQ(numbers("3"), std::make_tuple(3u, 0u, 0u));
  EXPECT_EQ(numbers(""), std::make_tuple(0u, 0u, 0u));
  // Reading stops at "x", so the 5 after it is never read.
  EXPECT_EQ(numbers("1.x.5"), std::make_tuple(1u, 0u, 0u));
  // The whole answer falls to zero here, not just the first number.
  EXPECT_EQ(numbers("99999999999.1.1"), std::make_tuple(0u, 0u, 0u));
}

TEST(VersionNumbers, WhatFollowsTheThirdIsLeftOut) {
  EXPECT_EQ(numbers("1.0.0-beta"), std::make_tuple(1u, 0u, 0u));
  EXPECT_EQ(numbers("1.2.3.4"), std::make_tuple(1u, 2u, 3u));
}

}  // namespace
