// Where a page's download goes: a plain name, numbered past the files already there, each
// name taken by one exclusive create.
#include "platform/download_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the raw bytes, so that tests can check a file that already existed was left untouched.
std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only the last path component is kept and its leading dots are stripped. A name that ends up
// empty becomes "download". Example: "../../.bashrc" gives "bashrc". Spaces, parentheses and
// non-ASCII letters pass through unchanged.
TEST(DownloadFile, ThePagesNameIsReducedToAPlainName) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"writing.md", "writing.md"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"notes/2026/plan.md", "plan.md"},
      {".hidden", "hidden"},
      {"...", "download"},
      {"..", "download"},
      {"dir/", "download"},
      {"", "download"},
      {"a b (1).md", "a b (1).md"},
      {"ünïcode.md", "ünïcode.md"},
  };
  for (const auto& [suggested, plain] : names) EXPECT_EQ(platform::plain_file_name(suggested), plain) << suggested;
}

// " (n)" goes before the last dot, or at the end when there is no dot, and n of 0 leaves the name
// as it is. Example: "archive.tar.gz" with 2 gives "archive.tar (2).gz".
TEST(DownloadFile, ANumberGoesBeforeTheExtension) {
  const std::vector<std::tuple<std::string, unsigned, std::string>> names = {
      {"writing.md", 0, "writing.md"},         {"writing.md", 1, "writing (1).md"},
      {"writing.md", 12, "writing (12).md"},   {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"README", 3, "README (3)"},             {"download", 1, "download (1)"},
  };
  for (const auto& [name, n, numbered] : names) EXPECT_EQ(platform::numbered_name(name, n), numbered) << name << n;
}

class DownloadFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "downloads-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the string in place, so it needs writable storage. Each test
    // gets a fresh folder, and TearDown removes the whole of it.
    dir_ = ::mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DownloadFolder, FilesAlreadyThereKeepTheirBytesAndTheNextFreeNameIsTaken) {
  std::ofstream(dir_ / "writing.md") << "my own text";
  std::ofstream(dir_ / "writing (1).md") << "an older export";
  // A link in a name's place, even one to nothing, holds the name too.
  fs::create_symlink("nowhere.md", dir_ / "writing (3).md");
  // Names 0 and 1 are files and 3 is a dangling link, so the three creates take 2, then 4, then 5.
  const std::vector<std::string> expected = {"writing (2).md", "writing (4).md", "writing (5).md"};
  for (const std::string& name : expected) {
    auto made = platform::create_free_file(dir_, "writing.md");
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made.value(), dir_ / name);
    // symlink_status does not follow links, so this proves a plain empty file was made and not a
    // link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made.value())));
    EXPECT_EQ(fs::file_size(made.value()), 0u);
  }
  EXPECT_EQ(text_of(dir_ / "writing.md"), "my own text");
  EXPECT_EQ(text_of(dir_ / "writing (1).md"), "an older export");
  EXPECT_TRUE(fs::is_symlink(dir_ / "writing (3).md"));
  // The dangling link's target was never created, so creating past the link did not follow it.
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.md"));
}

// Sixteen concurrent creates must all succeed with distinct names. Being numbered from the plain
// name, those names have to include both "writing.md" and "writing (15).md".
TEST_F(DownloadFolder, DownloadsStartedAtOnceNeverShareAName) {
  constexpr int kThreads = 16;
  std::mutex mutex;
  std::vector<fs::path> made;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      auto file = platform::create_free_file(dir_, "writing.md");
      // Only the shared vector is locked, so the creates themselves really do overlap.
      std::lock_guard lock(mutex);
      if (file) made.push_back(file.value());
    });
  for (auto& t : threads) t.join();
  ASSERT_EQ(made.size(), static_cast<std::size_t>(kThreads));
  std::set<fs::path> distinct(made.begin(), made.end());
  EXPECT_EQ(distinct.size(), made.size());
  EXPECT_TRUE(distinct.count(dir_ / "writing.md"));
  EXPECT_TRUE(distinct.count(dir_ / ("writing (" + std::to_string(kThreads - 1) + ").md")));
}

TEST_F(DownloadFolder, AMissingFolderIsTheSystemsError) {
  auto made = platform::create_free_file(dir_ / "absent", "writing.md");
  ASSERT_FALSE(made);
  // The failure text is the system's error in os_error's format, with ENOENT as code 2.
  EXPECT_EQ(made.error(), "No such file or directory (os error 2)");
}

}  // namespace
