// The one atomic-write helper: hidden copies beside, the usual mode, and the cleanup of stale copies.
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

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

}  // namespace
