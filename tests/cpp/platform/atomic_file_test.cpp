// The one atomic-write helper: hidden copies beside, the usual mode, and the cleanup of stale copies.
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, TemporaryCopyNamesAreHiddenAndOurOwn) {
  const std::vector<std::pair<std::string, bool>> names = {
      {".settings.json.tmp-Ab12Cd", true}, {".quorvane_export_20260101_000000.md.tmp-000000", true},
      {".x.tmp-abcdef", true},             {"settings.json.tmp-Ab12Cd", false},
      {".settings.json.tmp-Ab12C", false}, {".settings.json.tmp-Ab12Cd7", false},
      {".settings.json.tmp-Ab-2Cd", false}, {".tmp-abcdef", false},
      {"settings.json.Ab12Cd", false},     {"", false},
  };
  for (const auto& [name, ours] : names) EXPECT_EQ(platform::is_temporary_copy_name(name), ours) << name;
}

TEST(AtomicFile, WritesLeaveOnlyTheFileWithTheUsualMode) {
  std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
  fs::path dir = ::mkdtemp(tmpl.data());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(platform::write_file_atomically(dir / "f.json", std::to_string(i)));
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"f.json"});
  mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  std::ofstream(dir / ".f.json.tmp-zzzzzz") << "half";
  std::ofstream(dir / "user.tmp-zzzzzz") << "mine";
  EXPECT_EQ(platform::remove_stale_temporary_copies(dir), 1u);
  EXPECT_TRUE(fs::exists(dir / "user.tmp-zzzzzz"));
  EXPECT_EQ(platform::remove_stale_temporary_copies(dir / "absent"), 0u);
  fs::remove_all(dir);
}

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A settings file kept as a link into another folder (a repository of dotfiles) stays a link:
// the file at the end of the chain is replaced, beside itself.
TEST(AtomicFile, ALinkStaysALinkAndTheFileItPointsToIsReplaced) {
  std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
  fs::path dir = ::mkdtemp(tmpl.data());
  fs::create_directories(dir / "config");
  fs::create_directories(dir / "repo" / "deeper");
  std::ofstream(dir / "repo" / "deeper" / "settings.json") << "old";
  // config/settings.json -> ../repo/link.json (relative) -> <abs>/repo/deeper/settings.json
  fs::create_symlink(dir / "repo" / "deeper" / "settings.json", dir / "repo" / "link.json");
  fs::create_symlink("../repo/link.json", dir / "config" / "settings.json");

  ASSERT_TRUE(platform::write_file_atomically(dir / "config" / "settings.json", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "config" / "settings.json"));
  EXPECT_EQ(fs::read_symlink(dir / "config" / "settings.json"), "../repo/link.json");
  EXPECT_TRUE(fs::is_symlink(dir / "repo" / "link.json"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "repo" / "deeper" / "settings.json")));
  EXPECT_EQ(text_of(dir / "repo" / "deeper" / "settings.json"), "new");
  EXPECT_EQ(names_in(dir / "config"), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(names_in(dir / "repo" / "deeper"), std::vector<std::string>{"settings.json"});

  // A link whose target does not exist yet: the target is created, the link kept.
  fs::create_symlink("absent.json", dir / "config" / "dangling.json");
  ASSERT_TRUE(platform::write_file_atomically(dir / "config" / "dangling.json", "made"));
  EXPECT_TRUE(fs::is_symlink(dir / "config" / "dangling.json"));
  EXPECT_EQ(text_of(dir / "config" / "absent.json"), "made");
  fs::remove_all(dir);
}

TEST(AtomicFile, ALoopOfLinksIsAnErrorAndNothingIsWritten) {
  std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
  fs::path dir = ::mkdtemp(tmpl.data());
  fs::create_symlink("b.json", dir / "a.json");
  fs::create_symlink("a.json", dir / "b.json");
  fs::create_symlink("self.json", dir / "self.json");
  for (const char* name : {"a.json", "self.json"}) {
    auto written = platform::write_file_atomically(dir / name, "x");
    ASSERT_FALSE(written) << name;
    EXPECT_EQ(written.error(), "Too many levels of symbolic links (os error 40)");
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.json", "b.json", "self.json"}));
  EXPECT_TRUE(fs::is_symlink(dir / "a.json"));
  fs::remove_all(dir);
}

}  // namespace
