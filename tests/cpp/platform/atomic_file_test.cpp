// The one atomic-write helper: hidden copies beside, the modes it gives and keeps, only regular
// files replaced, and the cleanup of stale and abandoned copies.
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A name counts only if it starts with a dot, has a non-empty base, then ".tmp-" and exactly six
// letters or digits. The cases reject a missing dot, five or seven characters, a hyphen in the
// suffix, and an empty base.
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

// Three writes in a row leave only the file itself. In a 0755 folder it gets 0666 less the umask.
TEST(AtomicFile, WritesLeaveOnlyTheFileWithTheUsualMode) {
  std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
  fs::path dir = ::mkdtemp(tmpl.data());
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);  // a folder others may enter: the umask's default
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(platform::write_file_atomically(dir / "f.json", std::to_string(i)));
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"f.json"});
  // The umask can only be read by setting it, so it is set and then put back at once.
  mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // Stale cleanup removes only names of the hidden-copy form, so it returns 1 and leaves
  // "user.tmp-zzzzzz". A missing folder gives 0 instead of an error.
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

// Sorted, so comparisons do not depend on the order the directory is read in.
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
  // A relative link is resolved from the config folder, reaching repo/link.json and through it the
  // absolute link.
  fs::create_symlink("../repo/link.json", dir / "config" / "settings.json");

  ASSERT_TRUE(platform::write_file_atomically(dir / "config" / "settings.json", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "config" / "settings.json"));
  EXPECT_EQ(fs::read_symlink(dir / "config" / "settings.json"), "../repo/link.json");
  EXPECT_TRUE(fs::is_symlink(dir / "repo" / "link.json"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "repo" / "deeper" / "settings.json")));
  EXPECT_EQ(text_of(dir / "repo" / "deeper" / "settings.json"), "new");
  // No hidden copy is left in the folder of the link or of the replaced file.
  EXPECT_EQ(names_in(dir / "config"), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(names_in(dir / "repo" / "deeper"), std::vector<std::string>{"settings.json"});

  // A link whose target does not exist yet: the target is created, the link kept.
  fs::create_symlink("absent.json", dir / "config" / "dangling.json");
  // The dangling link's target is created relative to the link's own folder, as
  // config/absent.json.
  ASSERT_TRUE(platform::write_file_atomically(dir / "config" / "dangling.json", "made"));
  EXPECT_TRUE(fs::is_symlink(dir / "config" / "dangling.json"));
  EXPECT_EQ(text_of(dir / "config" / "absent.json"), "made");
  fs::remove_all(dir);
}

// A two-link cycle and a link to itself both fail with the same message, and nothing new appears
// in the folder.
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

// What a write through "settings.json" finds at the end of its links decides what it may do:
// a regular file (or nothing) is replaced; anything else stays as it is and the write fails.
TEST(AtomicFile, OnlyARegularFileAtTheEndOfTheLinksIsReplaced) {
  struct Case {
    const char* kind;
    std::function<void(const fs::path&)> make;  // makes the target
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"regular file", [](const fs::path& t) { std::ofstream(t) << "old"; }, true},
      {"no file yet", [](const fs::path&) {}, true},
      {"FIFO", [](const fs::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }, false},
      {"character device", [](const fs::path& t) { ASSERT_EQ(::mknod(t.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "mknod needs root"; }, false},
      {"directory", [](const fs::path& t) { fs::create_directories(t / "inside"); }, false},
  };
  // Each kind of target is written both by its own path and through two links, one relative and
  // one absolute.
  for (const Case& c : cases) {
    for (bool through_chain : {false, true}) {
      SCOPED_TRACE(std::string(c.kind) + (through_chain ? ", through a chain of links" : ", named directly"));
      std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
      fs::path dir = ::mkdtemp(tmpl.data());
      fs::create_directories(dir / "config");
      fs::create_directories(dir / "elsewhere");
      const fs::path target = dir / "elsewhere" / "target";
      c.make(target);
      // An ASSERT inside the make lambda returns only from the lambda. A failed mkfifo or mknod,
      // for example mknod without root, must end the test here.
      if (::testing::Test::HasFatalFailure()) return;
      fs::path named = target;
      if (through_chain) {
        fs::create_symlink(target, dir / "elsewhere" / "middle");
        fs::create_symlink("../elsewhere/middle", dir / "config" / "settings.json");
        named = dir / "config" / "settings.json";
      }
      struct stat before {};
      // Records the target's identity before the write; for "no file yet" existed stays false.
      const bool existed = ::lstat(target.c_str(), &before) == 0;

      auto written = platform::write_file_atomically(named, "new");
      EXPECT_EQ(static_cast<bool>(written), c.replaced) << (written ? "" : written.error());
      struct stat after {};
      ASSERT_EQ(::lstat(target.c_str(), &after), 0);
      if (c.replaced) {
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(text_of(target), "new");
      } else {
        // The refusal names the target at the end of the chain, not the path the write was given.
        EXPECT_EQ(written.error(), target.string() + " is not a regular file");
        ASSERT_TRUE(existed);
        // Same inode, mode and device numbers show the object was left in place, not swapped for
        // another of the same kind.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
      }
      if (through_chain) {
        EXPECT_EQ(fs::read_symlink(dir / "config" / "settings.json"), "../elsewhere/middle");
        EXPECT_EQ(fs::read_symlink(dir / "elsewhere" / "middle"), target);
        EXPECT_EQ(names_in(dir / "config"), std::vector<std::string>{"settings.json"});
      }
      // No copy is left beside the target, replaced or not.
      std::vector<std::string> expected{"target"};
      if (through_chain) expected.insert(expected.begin(), "middle");
      EXPECT_EQ(names_in(dir / "elsewhere"), expected);
      fs::remove_all(dir);
    }
  }
}

// The file replaced keeps its permission bits and group; a new one is as private as its folder.
TEST(AtomicFile, AReplacedFileKeepsItsModeAndANewOneFollowsItsFolder) {
  mode_t mask = ::umask(022);
  ::umask(mask);
  struct Case {
    const char* what;
    mode_t folder;
    std::optional<mode_t> old_mode;  // none: the file is new
    mode_t expected;
  };
  // Set-id bits are dropped: 06755 becomes 0755. A new file gets 0666 less the umask, and a 0700
  // folder also cuts it to owner bits. With umask 022 that is 0600 there and 0644 in a 0750 or
  // 0755 folder.
  const std::vector<Case> cases = {
      {"a private file", 0755, 0600, 0600},
      {"a file readable by its group", 0755, 0640, 0640},
      {"a file readable by all", 0700, 0644, 0644},
      {"a set-id file keeps its bits but not the set-id ones", 0755, 06755, 0755},
      {"a new file in a private folder", 0700, std::nullopt, 0666 & ~mask & 0600},
      {"a new file in a folder its group may enter", 0750, std::nullopt, 0666 & ~mask},
      {"a new file in an open folder", 0755, std::nullopt, 0666 & ~mask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
    ASSERT_EQ(::chmod(dir.c_str(), c.folder), 0);
    const fs::path file = dir / "settings.json";
    if (c.old_mode) {
      std::ofstream(file) << "old";
      ASSERT_EQ(::chmod(file.c_str(), *c.old_mode), 0);
    }
    ASSERT_TRUE(platform::write_file_atomically(file, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask 07777 takes in the set-id bits, so dropping them is checked too.
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    EXPECT_EQ(text_of(file), "new");
    fs::remove_all(dir);
  }
}

TEST(AtomicFile, AReplacedFileKeepsItsGroupWhereTheProcessMaySetIt) {
  // Giving a file a group other than its own needs root; the id is egid+4242, so it cannot match
  // the process's default group.
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file any group";
  std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
  fs::path dir = ::mkdtemp(tmpl.data());
  const fs::path file = dir / "settings.json";
  std::ofstream(file) << "old";
  const gid_t other = ::getegid() + 4242;
  ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), other), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(platform::write_file_atomically(file, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, other);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  fs::remove_all(dir);
}

// At an orderly exit the copy of a write still running goes, and no write starts after it.
// Abandoning is for good, so each try runs in a child process: it answers 0 when it cut a
// write short and found nothing left, 3 when the write ended before it was seen (a busy
// machine: tried again), anything else for a fault.
int abandon_a_running_write(const fs::path& dir) {
  // 64 MiB (67,108,864 bytes), so the write runs long enough for its hidden copy to be seen.
  const std::string big(64u << 20, 'x');
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread writer([&] {
    ok = static_cast<bool>(platform::write_file_atomically(dir / "big.md", big));
    done = true;
  });
  bool seen = false;
  // Busy-polls the folder until a hidden copy appears or the write has finished.
  while (!seen && !done)
    for (auto& e : fs::directory_iterator(dir))
      seen = seen || platform::is_temporary_copy_name(e.path().filename().string());
  // Abandons only once a copy was seen; the result is the number of copies removed.
  const std::size_t removed = seen ? platform::abandon_writes_in_flight() : 0;
  writer.join();
  // The write was never caught while running, so the child answers 3 to ask for another try.
  if (!seen || (ok && removed == 0)) return 3;
  // Once abandoning has happened, a new write must be refused.
  const bool later = static_cast<bool>(platform::write_file_atomically(dir / "later.json", "{}"));
  return removed == 1 && !ok && names_in(dir).empty() && !later ? 0 : 1;
}

TEST(AtomicFile, AbandonedWritesLeaveNoCopyBehind) {
  std::string tmpl = (fs::temp_directory_path() / "atomic-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  int code = 3;
  // Up to 20 tries while the child keeps answering 3. Before each try, any big.md left by a write
  // that finished first is removed.
  for (int attempt = 0; attempt < 20 && code == 3; ++attempt) {
    fs::remove(dir / "big.md");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _Exit ends the child at once, without atexit handlers or static destructors, so only the
    // exit code carries the result.
    if (child == 0) std::_Exit(abandon_a_running_write(dir));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here instead of being read as an exit code.
    ASSERT_TRUE(WIFEXITED(status));
    code = WEXITSTATUS(status);
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{});
  fs::remove_all(dir);
}

}  // namespace
