/*
 * Exercises export_notes, which parses a JSON note list, writes it as Markdown or indented JSON
 * into QuorvaneExports under the home folder with a name stamped to the second, and returns the
 * path and byte count. The fixture points HOME at a fresh temporary folder, so each test sees its
 * own export folder; several tests then arrange that folder to force a given failure. Together the
 * tests pin down the order of the steps: parse, create the folder, check the format, write.
 */
#include "host/commands/export.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/paths.hpp"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Read in binary so the bytes, and so their count, compare exactly with the size the export
// returns.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
  return out;
}

// This note has no image member, which the JSON export must add as an empty string.
const char* kNotes =
    R"([{"id":"1","title":"T","content":"B","tags":[],"entities":[],"connections":[],"summary":"s",)"
    R"("source":"text","created_at":"C","updated_at":"U"}])";

// Each test runs with HOME pointing at its own temporary folder.
class ExportTest : public ::testing::Test {
 protected:
  // Only the temporary root is made; the home folder under it stays missing, so a test can see
  // whether an export created anything.
  void SetUp() override {
    char tmpl[] = "/tmp/quorvane-export-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    home_ = root_ / "home";
    // The caller's HOME is kept to be restored afterwards, or unset again if there was none.
    if (const char* h = std::getenv("HOME")) saved_home_ = h;
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_home_) setenv("HOME", saved_home_->c_str(), 1);
    else unsetenv("HOME");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path exports() const { return home_ / "QuorvaneExports"; }

  fs::path root_, home_;
  std::optional<std::string> saved_home_;
};

TEST_F(ExportTest, EmptyListInBothFormats) {
  for (auto [format, ext, bytes] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"markdown", ".md", "# Quorvane Export\n\n"}, {"json", ".json", "[]"}}) {
    auto r = export_notes(format, "[]");
    ASSERT_TRUE(r) << r.error();
    fs::path p = r.value().path;
    EXPECT_EQ(p.parent_path(), exports());
    EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex("quorvane_export_\\d{8}_\\d{6}\\" + ext)))
        << p;
    EXPECT_EQ(read_all(p), bytes);
    EXPECT_EQ(r.value().size, bytes.size());
    EXPECT_EQ(to_json(r.value()), "{\"path\":\"" + p.string() + "\",\"size\":" + std::to_string(bytes.size()) + "}");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and put straight back; new files
    // must get 0666 less that mask.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  }
}

// Each note gives a title heading, a Created line, a blank line and its content. Tags, Entities
// and Connections follow, joined by ", ", only for non-empty lists, and then a rule. A list
// holding one empty string still prints its label. Titles are not escaped, and summary, source and
// image do not appear.
TEST_F(ExportTest, MarkdownPiecesInOrder) {
  std::vector<Note> notes = {
      Note{"1", "T", "B", {}, {}, {}, "sum", "text", "img", "C", "U"},
      Note{"2", "Two\n# lines *x*", "", {"a", "b"}, {"e"}, {"c1", "c2"}, "", "", "", "2024-01-01T00:00:00.000Z", ""},
      Note{"3", "E", "x", {""}, {}, {}, "", "", "", "D", ""},
  };
  EXPECT_EQ(notes_to_markdown(notes),
            "# Quorvane Export\n\n"
            "## T\n*Created: C*\n\nB\n\n---\n\n"
            "## Two\n# lines *x*\n*Created: 2024-01-01T00:00:00.000Z*\n\n\n\n"
            "**Tags:** a, b\n\n**Entities:** e\n\n**Connections:** c1, c2\n\n---\n\n"
            "## E\n*Created: D*\n\nx\n\n**Tags:** \n\n---\n\n");

  auto r = export_notes("markdown", kNotes);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(read_all(r.value().path), "# Quorvane Export\n\n## T\n*Created: C*\n\nB\n\n---\n\n");
}

TEST_F(ExportTest, JsonHoldsEveryFieldWithImageFilledIn) {
  auto r = export_notes("json", kNotes);
  ASSERT_TRUE(r) << r.error();
  std::string text = read_all(r.value().path);
  // The file's bytes are exactly note_list_to_json of the parsed notes.
  EXPECT_EQ(text, note_list_to_json(parse_note_list(kNotes).value()));
  EXPECT_NE(text.find("    \"image\": \"\",\n"), std::string::npos);
  EXPECT_EQ(r.value().size, text.size());
}

// A parse failure comes before anything is created. An unsupported format is matched
// case-sensitively and untrimmed, and it is caught only after the export folder exists, so that
// folder is left behind empty.
TEST_F(ExportTest, FailuresInStepOrder) {
  auto bad = export_notes("markdown", R"([{"id":"1"}])");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "Failed to parse notes: missing field `title` at line 1 column 10");
  EXPECT_FALSE(fs::exists(home_));  // nothing made for notes that do not read

  auto null_image = export_notes("json", R"([{"image":null}])");
  ASSERT_FALSE(null_image);
  EXPECT_EQ(null_image.error(), "Failed to parse notes: invalid type: null, expected a string at line 1 column 14");

  for (const std::string format : {"Markdown", "JSON", " json", ""}) {
    auto r = export_notes(format, "[]");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Unsupported format: " + format);
  }
  EXPECT_TRUE(fs::is_directory(exports()));
  EXPECT_TRUE(files_in(exports()).empty());
}

TEST_F(ExportTest, AFileInPlaceOfTheFolder) {
  fs::create_directories(home_);
  std::ofstream(exports()) << "in the way";
  // With a plain file at the folder's path, the OS error text and number come through and the file
  // is left untouched.
  auto r = export_notes("markdown", "[]");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Failed to create export dir: File exists (os error 17)");
  EXPECT_EQ(read_all(exports()), "in the way");
}

TEST_F(ExportTest, AFailedWriteLeavesNoFileBehind) {
  fs::create_directories(exports());
  // Folders under the names of this second and the next make the write itself fail.
  std::time_t now = std::time(nullptr);
  // Three seconds are covered, so whichever of them the export lands in, it finds a folder at its
  // target name.
  for (std::time_t t = now; t <= now + 2; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    fs::create_directory(exports() / export_file_name(local, "md"));
  }
  auto r = export_notes("markdown", kNotes);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Failed to write export file: ", 0), 0u) << r.error();
  // Nothing but a regular file is replaced: a folder in the way is named.
  EXPECT_TRUE(r.error().ends_with(".md is not a regular file")) << r.error();
  // Every entry left is one of the blocking folders, so the failed write leaves no partial or
  // temporary file.
  for (const auto& p : files_in(exports())) EXPECT_TRUE(fs::is_directory(p)) << p;
}

TEST_F(ExportTest, TwoExportsInOneSecondLeaveTheSecond) {
  const char* second = R"([{"id":"2","title":"Second","content":"","tags":[],"entities":[],"connections":[],)"
                       R"("summary":"","source":"","image":"","created_at":"","updated_at":""}])";
  // There are five tries; a run counts only when all three exports fall in the same second, shown
  // by equal paths and equal stems.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::error_code ec;
    fs::remove_all(exports(), ec);
    auto a = export_notes("markdown", kNotes);
    auto b = export_notes("markdown", second);
    auto json = export_notes("json", "[]");
    ASSERT_TRUE(a && b && json);
    fs::path md = b.value().path, js = json.value().path;
    if (a.value().path != md.string() || md.stem() != js.stem()) continue;  // crossed a second; again
    // The second Markdown export replaced the first, leaving only that file and the JSON one.
    EXPECT_EQ(files_in(exports()).size(), 2u);
    EXPECT_EQ(read_all(md), notes_to_markdown(parse_note_list(second).value()));
    EXPECT_EQ(js.extension(), ".json");
    return;
  }
  FAIL() << "never two exports within one second";
}

TEST_F(ExportTest, PathTextReplacesInvalidUtf8) {
  // The byte 0xFF, and 0xC3 followed by a non-continuation byte, each become U+FFFD in the
  // returned path text, while the file itself is written under the real bytes.
  home_ = root_ / "h\xff\xc3(";
  setenv("HOME", home_.c_str(), 1);
  auto r = export_notes("json", "[]");
  ASSERT_TRUE(r) << r.error();
  const std::string& text = r.value().path;
  EXPECT_EQ(text.rfind(root_.string() + "/h\xEF\xBF\xBD\xEF\xBF\xBD(/QuorvaneExports/quorvane_export_", 0), 0u) << text;
  auto files = files_in(exports());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(read_all(files[0]), "[]");
  EXPECT_EQ(r.value().size, 2u);
}

TEST_F(ExportTest, EmptyHomeFallsBackToTheAccountEntry) {
  // An empty HOME is not used; the account's passwd entry supplies the folder instead.
  setenv("HOME", "", 1);
  passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(platform::home_dir(), fs::path(pw->pw_dir));
}

// The name is built from the tm fields as given, each zero-padded. The size is written as an
// unsigned 64-bit number, here its maximum.
TEST(ExportFileName, LocalTimeStamp) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  EXPECT_EQ(export_file_name(t, "md"), "quorvane_export_20240105_070809.md");
  EXPECT_EQ(to_json(ExportResult{"/h/\"x\"", 18446744073709551615ull}), R"({"path":"/h/\"x\"","size":18446744073709551615})");
}

}  // namespace
}  // namespace quorvane
