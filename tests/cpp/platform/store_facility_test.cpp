// The key-value store facility: opening, the commands on a store, change
// events, the delayed save, the exit write and safe replacement of files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/facilities/store/store_facility.hpp"
#include "platform/facilities/store/store_file.hpp"
#include "platform/json/bounded_parse.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

// Polls `done` until it holds; the limit is for a hung save, not a slow machine.
template <class Done>
bool eventually(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  // The deadline is fixed once; done is checked every 5 ms, and false comes back only after the
  // limit has passed with done still unmet.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

using namespace sqlstore_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class StoreFacilityTest : public ::testing::Test {
 protected:
  void SetUp() override { store_.init(host_); }
  // Answers the resource id of the store at path; a failed load records a test failure and gives a
  // null Json so the test can go on.
  Json load(const std::string& path) {
    Answer a = call(store_, "load", {{"path", path}});
    EXPECT_TRUE(a.ok) << a.payload;
    return a.ok ? a.json() : Json();
  }
  // Every command on a store names it by rid, so the id is added to whatever arguments are given.
  Answer on(Json rid, const std::string& command, Json more = Json::object()) {
    more["rid"] = rid;
    return call(store_, command, more);
  }
  // Makes the parent folders and writes in binary mode, so bytes such as NUL or invalid UTF-8
  // reach the file as given.
  void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  TempXdg xdg_;
  FacilityTestHost host_;
  platform::StoreFacility store_;
};

// Paths naming the same file, as settings.json and ./settings.json do, share one store and one id;
// get_store answers only for a loaded path, null otherwise, and get answers [value, found].
TEST_F(StoreFacilityTest, OneStoreAndResourceIdPerFile) {
  Json a = load("settings.json");
  EXPECT_TRUE(a.is_number_unsigned());
  EXPECT_EQ(load("settings.json"), a);
  EXPECT_EQ(load("./settings.json"), a);
  Json b = load("graph.json");
  EXPECT_NE(b, a);
  EXPECT_EQ(call(store_, "get_store", {{"path", "graph.json"}}).json(), b);
  EXPECT_EQ(call(store_, "get_store", {{"path", "other.json"}}).payload, "null");
  ASSERT_TRUE(on(a, "set", {{"key", "k"}, {"value", 1}}).ok);
  EXPECT_EQ(on(load("settings.json"), "get", {{"key", "k"}}).payload, "[1,true]");
}

// The steps run in order on one store and each answer depends on those before: keys come back a,
// b, c though the file lists b first, a second delete answers false, and reset leaves no keys.
TEST_F(StoreFacilityTest, CommandsOnAStore) {
  write(xdg_.data_dir() / "s.json", R"({"b":[1],"a":{"x":true}})");
  Json rid = load("s.json");
  struct Step {
    const char* command;
    Json args;
    const char* answer;
  };
  const Step steps[] = {
      {"get", {{"key", "a"}}, R"([{"x":true},true])"},
      {"get", {{"key", "nope"}}, "[null,false]"},
      {"has", {{"key", "b"}}, "true"},
      {"has", {{"key", "nope"}}, "false"},
      {"length", Json::object(), "2"},
      {"set", {{"key", "c"}, {"value", nullptr}}, "null"},
      {"get", {{"key", "c"}}, "[null,true]"},
      {"keys", Json::object(), R"(["a","b","c"])"},
      {"values", Json::object(), R"([{"x":true},[1],null])"},
      {"entries", Json::object(), R"([["a",{"x":true}],["b",[1]],["c",null]])"},
      {"delete", {{"key", "c"}}, "true"},
      {"delete", {{"key", "c"}}, "false"},
      {"clear", Json::object(), "null"},
      {"length", Json::object(), "0"},
      {"set", {{"key", "d"}, {"value", "v"}}, "null"},
      {"reset", Json::object(), "null"},
      {"keys", Json::object(), "[]"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.command) + " " + s.args.dump());
    Answer a = on(rid, s.command, s.args);
    EXPECT_TRUE(a.ok) << a.payload;
    EXPECT_EQ(a.payload, s.answer);
  }
  // The delayed save of the emptied store.
  EXPECT_TRUE(eventually([&] { return read_file(xdg_.data_dir() / "s.json") == "{}"; })) << read_file(xdg_.data_dir() / "s.json");
  // reload reads the file again and replaces what the store held, so only z remains.
  write(xdg_.data_dir() / "s.json", R"({"z":0})");
  EXPECT_EQ(on(rid, "reload").payload, "null");
  EXPECT_EQ(on(rid, "keys").payload, R"(["z"])");
}

// Each refusal names its cause: an unknown id, an id sent as text, a missing value or path, an
// unknown command; reloading a file that does not parse is not ok.
TEST_F(StoreFacilityTest, BadCallsAreRefused) {
  Json rid = load("s.json");
  EXPECT_EQ(call(store_, "get", {{"rid", 999}, {"key", "k"}}).payload, "resource id 999 is invalid");
  EXPECT_EQ(call(store_, "get", {{"rid", "1"}, {"key", "k"}}).payload,
            "invalid args `rid` for command `get`: invalid type: string \"1\", expected a resource id");
  EXPECT_EQ(on(rid, "set", {{"key", "k"}}).payload,
            "invalid args `value` for command `set`: command set missing required key value");
  EXPECT_EQ(call(store_, "load", Json::object()).payload,
            "invalid args `path` for command `load`: command load missing required key path");
  EXPECT_EQ(call(store_, "nothing", {{"rid", rid}}).payload, "Command plugin:store|nothing not found");
  write(xdg_.data_dir() / "s.json", "{broken");
  EXPECT_FALSE(on(rid, "reload").ok);
}

// The listings before and after must match, so a refused path leaves no file or folder anywhere
// under the root.
TEST_F(StoreFacilityTest, PathsOutsideTheDataFolderAreRefusedAndNothingIsWritten) {
  auto files_below = [](const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) found.push_back(entry.path());
    return found;
  };
  std::filesystem::create_directories(xdg_.data_dir());
  const auto before = files_below(xdg_.root());
  const std::string absolute = (xdg_.root() / "outside.json").string();
  const std::string inside_but_absolute = (xdg_.data_dir() / "settings.json").string();
  // An absolute path is refused even inside the data folder, a relative one once its .. parts
  // climb above it as a/../../ does; the NUL case spells out its length, 8, or the string would
  // end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {absolute, "the file name is an absolute path: " + absolute},
      {inside_but_absolute, "the file name is an absolute path: " + inside_but_absolute},
      {"../outside.json", "the file name leaves its folder: ../outside.json"},
      {"a/../../outside.json", "the file name leaves its folder: a/../../outside.json"},
      {std::string("a\0b.json", 8), "the file name contains a NUL character"},
  };
  for (const auto& [path, refusal] : cases) {
    EXPECT_EQ(call(store_, "load", {{"path", path}}).payload, refusal);
    EXPECT_EQ(call(store_, "get_store", {{"path", path}}).payload, refusal);
  }
  EXPECT_EQ(files_below(xdg_.root()), before);
}

// None of these texts is a JSON object, and each opens as an empty store, as does a file in
// folders that do not exist.
TEST_F(StoreFacilityTest, MissingOrMalformedFilesOpenEmpty) {
  const char* texts[] = {"{not json", "[1,2]", "\"text\"", "", "{\"a\":1,}"};
  int i = 0;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string name = "bad" + std::to_string(i++) + ".json";
    write(xdg_.data_dir() / name, text);
    EXPECT_EQ(on(load(name), "length").payload, "0");
  }
  EXPECT_EQ(on(load("missing/deeper.json"), "length").payload, "0");
}

// Set announces the new value with exists true, delete announces null with exists false; both
// carry the absolute file path and the resource id.
TEST_F(StoreFacilityTest, ChangesAreAnnounced) {
  Json rid = load("settings.json");
  ASSERT_TRUE(on(rid, "set", {{"key", "settings"}, {"value", {{"theme", "light"}}}}).ok);
  ASSERT_TRUE(on(rid, "delete", {{"key", "settings"}}).ok);
  auto events = host_.events();
  ASSERT_EQ(events.size(), 2u);
  const std::string path = (xdg_.data_dir() / "settings.json").string();
  EXPECT_EQ(events[0].first, "store://change");
  EXPECT_EQ(events[0].second, (Json{{"path", path}, {"resourceId", rid}, {"key", "settings"},
                                    {"value", {{"theme", "light"}}}, {"exists", true}}));
  EXPECT_EQ(events[1].second,
            (Json{{"path", path}, {"resourceId", rid}, {"key", "settings"}, {"value", nullptr}, {"exists", false}}));
}

// Four sets 60 ms apart each restart the 100 ms wait, so the file should appear only about 100 ms
// after the last set, holding its value 3 indented by two spaces.
TEST_F(StoreFacilityTest, SavedByItself100msAfterTheLastChange) {
  Json rid = load("auto.json");
  const auto file = xdg_.data_dir() / "auto.json";
  Clock::time_point last;
  for (int i = 0; i < 4; ++i) {
    last = Clock::now();
    ASSERT_TRUE(on(rid, "set", {{"key", "n"}, {"value", i}}).ok);
    std::this_thread::sleep_for(60ms);  // each change restarts the 100 ms
  }
  // The absence check runs only if under 90 ms have passed since the last set, so a slow machine
  // cannot fail it.
  if (Clock::now() - last < 90ms) {
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(file); }));
  EXPECT_GE(Clock::now() - last, 95ms);
  EXPECT_TRUE(eventually([&] { return read_file(file) == "{\n  \"n\": 3\n}"; })) << read_file(file);
}

// on_exit writes each loaded store, changed or not: the untouched one is written as {} and its
// missing folders are made.
TEST_F(StoreFacilityTest, EveryOpenedStoreIsWrittenAtExit) {
  Json empty = load("nested/dir/settings.json");
  Json full = load("graph.json");
  ASSERT_TRUE(on(full, "set", {{"key", "graphPositions"}, {"value", {{"n1", {{"x", 1}, {"y", 2}}}}}}).ok);
  store_.on_exit();
  EXPECT_EQ(read_file(xdg_.data_dir() / "nested/dir/settings.json"), "{}");
  EXPECT_EQ(read_file(xdg_.data_dir() / "graph.json"),
            "{\n  \"graphPositions\": {\n    \"n1\": {\n      \"x\": 1,\n      \"y\": 2\n    }\n  }\n}");
}

// Kept by a dotfile manager: settings.json is a link into its repository.
TEST_F(StoreFacilityTest, ALinkedSettingsFileStaysALinkAndItsTargetGetsTheChange) {
  const auto repo = xdg_.root() / "dotfiles";
  write(repo / "settings.json", "{\n  \"theme\": \"dark\"\n}");
  std::filesystem::create_directories(xdg_.data_dir());
  const auto link = xdg_.data_dir() / "settings.json";
  // The data-folder entry is a symbolic link into the repository; the save must write through it,
  // leaving the link as it was and changing the target's text.
  std::filesystem::create_symlink(repo / "settings.json", link);
  Json rid = load("settings.json");
  EXPECT_EQ(on(rid, "get", {{"key", "theme"}}).payload, R"(["dark",true])");
  ASSERT_TRUE(on(rid, "set", {{"key", "theme"}, {"value", "light"}}).ok);
  Answer saved = on(rid, "save");
  ASSERT_TRUE(saved.ok) << saved.payload;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), repo / "settings.json");
  EXPECT_EQ(read_file(repo / "settings.json"), "{\n  \"theme\": \"light\"\n}");
}

TEST_F(StoreFacilityTest, AFailedWriteLeavesTheOldFileWhole) {
  const auto file = xdg_.data_dir() / "settings.json";
  write(file, "{\n  \"old\": true\n}");
  Json rid = load("settings.json");
  // A 4096-character value makes the store's text far longer than the 64 bytes allowed below, so
  // that later save must fail.
  ASSERT_TRUE(on(rid, "set", {{"key", "big"}, {"value", std::string(4096, 'x')}}).ok);
  on(rid, "delete", {{"key", "old"}});
  store_.on_exit();  // settles the delayed save before the limit below
  std::this_thread::sleep_for(150ms);

  // Writes beyond 64 bytes fail part-way, as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the file-size limit fails with an error instead of ending
  // the process; the old limit is kept to be put back.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // The exit write saved the big store, so the old text is put back first, to show that the
  // failing save leaves it whole.
  write(file, "{\n  \"old\": true\n}");
  rlimit small = before;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  Answer saved = on(rid, "save");
  // Put back at once, so later writes in this process are not cut short.
  setrlimit(RLIMIT_FSIZE, &before);

  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.payload, "File too large (os error 27)");
  EXPECT_EQ(read_file(file), "{\n  \"old\": true\n}");
  std::size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(xdg_.data_dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no half-written file beside it
}

TEST_F(StoreFacilityTest, SaveCreatesMissingFolders) {
  Json rid = load("a/b/c.json");
  ASSERT_TRUE(on(rid, "set", {{"key", "k"}, {"value", Json::array()}}).ok);
  Answer saved = on(rid, "save");
  ASSERT_TRUE(saved.ok) << saved.payload;
  EXPECT_EQ(read_file(xdg_.data_dir() / "a/b/c.json"), "{\n  \"k\": []\n}");
}

// Builds levels openings then as many closings, so nested(2, "[", "]") is [[]].
std::string nested(std::size_t levels, const char* open, const char* close) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

// Each shape gets a fresh facility and no leftover .bad; it must open empty, and the exit write
// must keep the original text in .bad, leave {} in its place and say so in exactly one stderr line
// naming the .bad file.
TEST_F(StoreFacilityTest, NoFileContentEndsTheProgramAndAnUnreadableOneIsKeptBeside) {
  // The shapes span hand typos, nesting far past kMaxNesting and kMaxNesting + 1 itself, top-level
  // values that are not objects, and bytes no JSON text may hold.
  const std::vector<std::pair<std::string, std::string>> shapes = {
      {"typo by hand", R"({"settings": {"theme": "dark",}, "mine": 1)"},
      {"deep lists", "{\"settings\": " + nested(100000, "[", "]") + "}"},
      {"deep objects", "{\"settings\": " + nested(100000, "{\"a\":", "}") + "}"},
      {"one level too deep", nested(platform::json::kMaxNesting + 1, "[", "]")},
      {"a list", "[1, 2]"},
      {"a text", "\"settings\""},
      {"invalid UTF-8", "{\"settings\": \"\xff\xfe\"}"},
      {"a lone surrogate", R"({"settings": "\ud800"})"},
      {"a NUL byte", std::string("{\"a\":\0}", 7)},
      {"empty", ""},
  };
  const auto file = xdg_.data_dir() / "settings.json";
  for (const auto& [shape, text] : shapes) {
    SCOPED_TRACE(shape);
    platform::StoreFacility fresh;
    fresh.init(host_);
    std::filesystem::remove(file.string() + ".bad");
    write(file, text);
    Answer opened = call(fresh, "load", {{"path", "settings.json"}});
    ASSERT_TRUE(opened.ok) << opened.payload;
    EXPECT_EQ(call(fresh, "length", {{"rid", opened.json()}}).payload, "0");
    ::testing::internal::CaptureStderr();
    fresh.on_exit();  // a write with nothing changed
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(file.string() + ".bad"), text);
    EXPECT_EQ(read_file(file), "{}");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("settings.json.bad"), std::string::npos) << said;
  }
}

// The second run's .bad replaces the first, and the repeated save within a run keeps nothing more,
// so only {second survives.
TEST_F(StoreFacilityTest, OnlyTheNewestUnreadableVersionIsKept) {
  const auto file = xdg_.data_dir() / "graph.json";
  for (const char* text : {"{first", "{second"}) {
    write(file, text);
    platform::StoreFacility fresh;
    fresh.init(host_);
    Json rid = call(fresh, "load", {{"path", "graph.json"}}).json();
    ASSERT_TRUE(call(fresh, "set", {{"rid", rid}, {"key", "graphPositions"}, {"value", Json::object()}}).ok);
    ASSERT_TRUE(call(fresh, "save", {{"rid", rid}}).ok);
    ASSERT_TRUE(call(fresh, "save", {{"rid", rid}}).ok);  // a later write keeps nothing more
    fresh.on_exit();
  }
  EXPECT_EQ(read_file(file.string() + ".bad"), "{second");
  EXPECT_EQ(read_file(file), "{\n  \"graphPositions\": {}\n}");
  // A readable file is simply replaced.
  std::filesystem::remove(file.string() + ".bad");
  platform::StoreFacility again;
  again.init(host_);
  call(again, "load", {{"path", "graph.json"}});
  again.on_exit();
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
}

// A folder and a named pipe sit where store files would be; both open empty, neither is kept as
// .bad, and saving over the folder fails without touching what is inside it.
TEST_F(StoreFacilityTest, AFolderOrPipeInTheFilesPlaceOpensEmptyAndStaysWhere) {
  const auto folder = xdg_.data_dir() / "folder.json";
  std::filesystem::create_directories(folder / "inside");
  ASSERT_EQ(::mkfifo((xdg_.data_dir() / "pipe.json").c_str(), 0600), 0);
  for (const char* name : {"folder.json", "pipe.json"}) {
    SCOPED_TRACE(name);
    Json rid = load(name);  // a pipe without a writer must not hang the opening
    EXPECT_EQ(on(rid, "length").payload, "0");
    EXPECT_FALSE(std::filesystem::exists(xdg_.data_dir() / (std::string(name) + ".bad")));
  }
  Answer saved = on(load("folder.json"), "save");
  EXPECT_FALSE(saved.ok);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
}

// init alone does the sweep: only names of the form dot, file name, .tmp- and exactly six
// characters such as a1B2c3 go; five or seven characters, no leading dot, or no .tmp- keep a file.
TEST_F(StoreFacilityTest, StaleTemporaryCopiesOfOursGoAtStart) {
  const auto dir = xdg_.data_dir();
  const std::vector<std::pair<std::string, bool>> names = {
      {".settings.json.tmp-a1B2c3", false}, {".graph.json.tmp-ZZZZZZ", false},
      {"settings.json.tmp-a1B2c3", true},   {".settings.json.tmp-a1B2c", true},
      {".settings.json.tmp-a1B2c3d", true}, {"settings.json.Xy12Ab", true},
      {".hidden", true},                    {"notes.md", true},
  };
  for (const auto& [name, stays] : names) write(dir / name, "x");
  platform::StoreFacility fresh;
  fresh.init(host_);
  for (const auto& [name, stays] : names) EXPECT_EQ(std::filesystem::exists(dir / name), stays) << name;
}

TEST_F(StoreFacilityTest, AFileOverTheSizeLimitIsMalformed) {
  const auto file = xdg_.data_dir() / "huge.json";
  write(file, "{}");
  // Sparse: over the limit without writing it all.
  std::filesystem::resize_file(file, platform::kMaxStoreFileBytes + 1);
  EXPECT_EQ(on(load("huge.json"), "length").payload, "0");
  ::testing::internal::CaptureStderr();
  store_.on_exit();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::filesystem::file_size(file.string() + ".bad"), platform::kMaxStoreFileBytes + 1);
  EXPECT_EQ(read_file(file), "{}");
}

}  // namespace
