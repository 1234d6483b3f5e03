/*
 * Checks how an error code becomes text: the system description followed by "(os error N)", for
 * raw errno values and std::error_code alike. os_error_text gives the description alone. A code
 * from another category uses that category's own message. Unknown codes keep their own text when
 * they are formatted on many threads at once.
 */
#include "platform/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(OsError, SpellsTheDescriptionAndTheCode) {
  EXPECT_EQ(platform::os_error(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(platform::os_error(std::make_error_code(std::errc::file_exists)), "File exists (os error 17)");
  EXPECT_EQ(platform::os_error(std::error_code(EISDIR, std::system_category())), "Is a directory (os error 21)");
  EXPECT_EQ(platform::os_error_text(EACCES), "Permission denied");
}

TEST(OsError, AnOtherCategorySpeaksForItself) {
  const std::error_code ec = std::make_error_code(std::future_errc::broken_promise);
  EXPECT_EQ(platform::os_error(ec), ec.message() + " (os error " + std::to_string(ec.value()) + ")");
}

// Each thread uses its own range of codes (10000 + t*1000 up to 999 above that), so text shared
// across threads would show up as another thread's number. Counting per thread avoids a shared
// counter.
TEST(OsError, UnknownCodesKeepTheirOwnTextOnEveryThread) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 20000; ++i) {
        const int code = 10000 + t * 1000 + i % 1000;
        if (platform::os_error(code) != "Unknown error " + std::to_string(code) + " (os error " + std::to_string(code) + ")") {
          ++wrong[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
