// The dispatcher's name matching, argument rules and the two immediate commands.
#include "host/dispatch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/commands/image.hpp"
#include "support/answer_collector.hpp"
#include "support/loopback_http.hpp"

namespace {

using platform::Invocation;
using platform::Json;

using quorvane::testing::Answer;

// Runs one call through dispatch_command; waits for a background answer.
struct Dispatched {
  // Set from dispatch_command's return value; false means the name was not recognised and no
  // answer will be waited for.
  bool taken;
  // Empty when the name was not taken, or when the collector's wait came back without a settled
  // answer; tests then fail on ASSERT_TRUE(answer) instead of reading an empty payload.
  std::optional<Answer> answer;
};

// Builds an Invocation from the window label "main" with the collector's responder, so the answer
// arrives through the collector even when the command finishes on another thread; `bytes` marks
// the arguments as a bytes payload rather than JSON values.
Dispatched dispatch(const std::string& name, Json args, bool bytes = false) {
  quorvane::testing::AnswerCollector collector;
  Invocation call{name, std::move(args), bytes, "main", collector.responder()};
  bool taken = quorvane::dispatch_command(call);
  if (!taken) return {false, std::nullopt};
  Answer answer = collector.wait();
  if (!answer.settled) return {true, std::nullopt};
  return {true, answer};
}

std::filesystem::path temp_dir() {
  // Suffixing the process id keeps concurrent test processes apart; tests in one process share the
  // folder and each removes it at its end.
  auto dir = std::filesystem::temp_directory_path() / ("qv-dispatch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Matching is exact and case-sensitive: a changed case, an extra or missing last character, a
// trailing space, a plugin-style name and the empty string are all refused.
TEST(Dispatch, OnlyTheExactNamesAreTaken) {
  for (const char* name : {"READ_IMAGE_BASE64", "read_image_base64x", "read_image_base6", "read_image_base64 ",
                           "get_app_versio", "Get_app_version", "plugin:sql|load", ""}) {
    EXPECT_FALSE(dispatch(name, Json::object()).taken) << name;
  }
  // Unknown keys are ignored; the payload is JSON, so the version string keeps its quotes.
  auto v = dispatch("get_app_version", Json{{"ignored", 5}});
  ASSERT_TRUE(v.answer);
  EXPECT_TRUE(v.answer->ok);
  EXPECT_EQ(v.answer->payload, "\"1.0.0\"");
}

TEST(Dispatch, ArgumentErrorsNameKeyCommandAndCause) {
  const std::string prefix = "invalid args `path` for command `read_image_base64`: ";
  // A JSON array counts as having no keys, and key lookup is case-sensitive, so "Path" is reported
  // as a missing "path".
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json::object(), "command read_image_base64 missing required key path"},
      {Json::array(), "command read_image_base64 missing required key path"},
      {Json{{"Path", "/x"}}, "command read_image_base64 missing required key path"},
      {Json{{"path", 5}}, "invalid type: integer `5`, expected a string"},
      {Json{{"path", -3}}, "invalid type: integer `-3`, expected a string"},
      {Json{{"path", 1.5}}, "invalid type: floating point `1.5`, expected a string"},
      {Json{{"path", true}}, "invalid type: boolean `true`, expected a string"},
      {Json{{"path", nullptr}}, "invalid type: null, expected a string"},
      {Json{{"path", Json::array({1})}}, "invalid type: sequence, expected a string"},
      {Json{{"path", Json::object()}}, "invalid type: map, expected a string"},
  };
  for (const auto& [args, detail] : cases) {
    auto d = dispatch("read_image_base64", args);
    ASSERT_TRUE(d.taken);
    ASSERT_TRUE(d.answer);
    EXPECT_FALSE(d.answer->ok);
    EXPECT_EQ(d.answer->payload, prefix + detail) << args.dump();
  }
  // With a bytes payload the detail names the payload kind instead of a value type, even though
  // the array would otherwise look like missing keys.
  auto bytes = dispatch("read_image_base64", Json::array({1, 2}), true);
  ASSERT_TRUE(bytes.answer);
  EXPECT_EQ(bytes.answer->payload,
            prefix + "command read_image_base64 expected a value for key path but the IPC call used a bytes payload");
}

// The command is still reported as taken although `text` is missing; the argument error only
// arrives later through the answer, after endpoint and model were accepted.
TEST(Dispatch, BackgroundCommandsCheckTheirArgumentsInTheirTask) {
  auto d = dispatch("process_with_ai", Json{{"endpoint", ""}, {"model", ""}});
  EXPECT_TRUE(d.taken);
  ASSERT_TRUE(d.answer);
  EXPECT_EQ(d.answer->payload,
            "invalid args `text` for command `process_with_ai`: command process_with_ai missing required key text");
  // Arguments are taken in order: the first missing one is named.
  auto e = dispatch("export_notes", Json{{"notesJson", "[]"}});
  ASSERT_TRUE(e.answer);
  EXPECT_EQ(e.answer->payload,
            "invalid args `format` for command `export_notes`: command export_notes missing required key format");
  // A key that is present but of the wrong type is reported by name, after the earlier `prompt`
  // was accepted.
  auto q = dispatch("query_ollama", Json{{"prompt", "hi"}, {"endpoint", 7}});
  ASSERT_TRUE(q.answer);
  EXPECT_EQ(q.answer->payload,
            "invalid args `endpoint` for command `query_ollama`: invalid type: integer `7`, expected a string");
}

// Through the dispatcher the data URL comes back JSON-quoted, while the direct call returns the
// bare string or the error; an empty file gives a URL with nothing after the comma, and "hello" (5
// bytes) encodes to 8 characters ending in one '='.
TEST(ReadImage, AnswersADataUrlOrTheSystemError) {
  auto dir = temp_dir();
  std::ofstream(dir / "empty.png").close();
  std::ofstream(dir / "text.gif") << "hello";
  auto empty = dispatch("read_image_base64", Json{{"path", (dir / "empty.png").string()}});
  ASSERT_TRUE(empty.answer);
  EXPECT_EQ(empty.answer->payload, "\"data:image/png;base64,\"");
  auto gif = quorvane::read_image_base64((dir / "text.gif").string());
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif.value(), "data:image/gif;base64,aGVsbG8=");
  auto missing = quorvane::read_image_base64((dir / "nope.png").string());
  // The system message is followed by the errno value as "(os error N)".
  EXPECT_EQ(missing.error(), "Failed to read image: No such file or directory (os error 2)");
  auto folder = quorvane::read_image_base64(dir.string());
  EXPECT_EQ(folder.error(), "Failed to read image: Is a directory (os error 21)");
  std::filesystem::remove_all(dir);
}

// The suffix is compared without regard to ASCII case; only jpg, jpeg, webp, gif, bmp and png are
// recognised and everything else falls back to image/png. With no dot the whole string is the
// suffix, so a bare "jpg" still maps to JPEG, and non-ASCII bytes are not folded into a match.
TEST(ReadImage, MimeTypeFollowsTheTextAfterTheLastDot) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/p/a.JPG", "image/jpeg"},        {"/p/a.jpeg", "image/jpeg"},  {"/p/a.Webp", "image/webp"},
      {"/p/a.gif", "image/gif"},         {"/p/a.BMP", "image/bmp"},    {"/p/a.png", "image/png"},
      {"/p/a.tiff", "image/png"},        {"/p/a.svg", "image/png"},    {"/p/noext", "image/png"},
      {"/p/my.pics/photo", "image/png"}, {"/p/trailing.", "image/png"}, {"/p/x.\xC3\x89PG", "image/png"},
      {"jpg", "image/jpeg"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(quorvane::mime_type_for_path(path), type) << path;
}

// Each refusal happens before the content is read: a FIFO with no writer would otherwise block the
// read, and /dev/zero would never end.
TEST(ReadImage, RefusesWhatIsNoPictureFileWithoutReadingIt) {
  auto dir = temp_dir();
  std::ofstream(dir / "real.gif") << "GIF89a";
  // Sparse: over the limit without writing 64 MiB.
  { std::ofstream(dir / "huge.png").close(); }
  std::filesystem::resize_file(dir / "huge.png", quorvane::kMaxImageBytes + 1);
  std::ofstream(dir / "limit.png").close();
  std::filesystem::resize_file(dir / "limit.png", quorvane::kMaxImageBytes);
  // 0600 lets only the owner use the pipe; no writer is ever attached.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  // Cut at the NUL the path would name the real GIF, so the check has to refuse the whole string
  // instead of reading that file.
  std::string with_nul = (dir / "real.gif").string();
  with_nul += '\0';
  with_nul += ".png";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {with_nul, "Failed to read image: the path contains a NUL character"},
      {"/dev/zero", "Failed to read image: not a regular file"},
      {(dir / "pipe.png").string(), "Failed to read image: not a regular file"},
      {(dir / "huge.png").string(), "Failed to read image: larger than 67108864 bytes"},
  };
  for (const auto& [path, error] : cases) {
    auto d = dispatch("read_image_base64", Json{{"path", path}});
    ASSERT_TRUE(d.answer) << path;
    EXPECT_FALSE(d.answer->ok);
    EXPECT_EQ(d.answer->payload, error);
  }
  // A file exactly at the limit is accepted. 67108864 bytes is 22369621 full groups of 3 plus 1
  // byte, so the base64 text is 22369621*4 + 4 characters, the last group padded with "==".
  auto limit = quorvane::read_image_base64((dir / "limit.png").string());
  ASSERT_TRUE(limit) << limit.error();
  EXPECT_EQ(limit.value().size(), std::string("data:image/png;base64,").size() + quorvane::kMaxImageBytes / 3 * 4 + 4);
  std::filesystem::remove_all(dir);
}

// Starts `name` through the dispatcher; the collector receives its answer later.
quorvane::testing::AnswerCollector start(const std::string& name, Json args) {
  // The collector is returned unwaited, so many calls can be outstanding at once and each is
  // checked later.
  quorvane::testing::AnswerCollector answer;
  Invocation call{name, std::move(args), false, "main", answer.responder()};
  EXPECT_TRUE(quorvane::dispatch_command(call)) << name;
  return answer;
}

// HOME is pointed into the temporary folder, which is removed at the end; 74 calls (50 AI calls
// and 24 health checks) are left hanging on a server that never replies.
TEST(Dispatch, HungAiCallsHoldUpNoOtherCommand) {
  using namespace std::chrono_literals;
  auto home = temp_dir() / "home";
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  std::vector<quorvane::testing::AnswerCollector> hung;
  {
    // Reads each request, then never answers until it is stopped.
    quorvane::testing::LoopbackHttpServer silent(quorvane::testing::ReplyScript{{}, true});
    // Even i starts process_with_ai, odd i starts query_ollama; the arguments carry the keys both
    // commands need.
    for (int i = 0; i < 50; ++i)
      hung.push_back(start(i % 2 ? "query_ollama" : "process_with_ai",
                           Json{{"prompt", "p"}, {"text", "t"}, {"endpoint", silent.endpoint()}, {"model", "m"}}));
    for (int i = 0; i < 24; ++i) hung.push_back(start("check_ollama", Json{{"endpoint", silent.endpoint()}}));
    // All requests arrive while none is answered: no call waits for a free worker.
    auto until = std::chrono::steady_clock::now() + 60s;
    // Polls every 10 ms for up to 60 s until the server has seen as many requests as calls were
    // started.
    while (silent.requests().size() < hung.size() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(silent.requests().size(), hung.size()) << "waited for every AI call to reach the service";

    auto exported = start("export_notes", Json{{"format", "json"}, {"notesJson", "[]"}}).wait(60s);
    // Port 1 on loopback has no listener, so the health check answers false instead of an error.
    auto offline = start("check_ollama", Json{{"endpoint", "http://127.0.0.1:1"}}).wait(60s);
    auto version = start("get_app_version", Json::object()).wait(60s);
    EXPECT_TRUE(exported.ok) << exported.payload;
    EXPECT_EQ(offline.payload, "false");
    EXPECT_EQ(version.payload, "\"1.0.0\"");
    int still_pending = 0;
    for (auto& h : hung) still_pending += h.answered() ? 0 : 1;
    // 74 is every call started above: none was answered before the server stopped.
    EXPECT_EQ(still_pending, 74) << "the other commands were answered while every AI call still waited";
  }
  // The service went away: every hung call now ends on its own.
  for (auto& h : hung) EXPECT_TRUE(h.wait(60s).settled) << "waited for a hung call to end after the service stopped";
  // Removes the whole per-process folder, not just home.
  std::filesystem::remove_all(home.parent_path());
}

}  // namespace
