// The dispatcher's name matching, argument rules and the two immediate commands.
#include "host/dispatch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "host/commands/image.hpp"

namespace {

using platform::Invocation;
using platform::Json;

struct Answer {
  bool ok;
  std::string payload;
};

// Runs one call through dispatch_command; waits for a background answer.
struct Dispatched {
  bool taken;
  std::optional<Answer> answer;
};

Dispatched dispatch(const std::string& name, Json args, bool bytes = false) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  Invocation call{name, std::move(args), bytes, "main",
                  platform::Responder([promise](bool ok, std::string p) { promise->set_value({ok, std::move(p)}); })};
  bool taken = quorvane::dispatch_command(call);
  if (!taken) return {false, std::nullopt};
  if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return {true, std::nullopt};
  return {true, future.get()};
}

std::filesystem::path temp_dir() {
  auto dir = std::filesystem::temp_directory_path() / ("qv-dispatch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Dispatch, OnlyTheExactNamesAreTaken) {
  for (const char* name : {"READ_IMAGE_BASE64", "read_image_base64x", "read_image_base6", "read_image_base64 ",
                           "get_app_versio", "Get_app_version", "plugin:sql|load", ""}) {
    EXPECT_FALSE(dispatch(name, Json::object()).taken) << name;
  }
  auto v = dispatch("get_app_version", Json{{"ignored", 5}});
  ASSERT_TRUE(v.answer);
  EXPECT_TRUE(v.answer->ok);
  EXPECT_EQ(v.answer->payload, "\"1.0.0\"");
}

TEST(Dispatch, ArgumentErrorsNameKeyCommandAndCause) {
  const std::string prefix = "invalid args `path` for command `read_image_base64`: ";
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
  auto bytes = dispatch("read_image_base64", Json::array({1, 2}), true);
  ASSERT_TRUE(bytes.answer);
  EXPECT_EQ(bytes.answer->payload,
            prefix + "command read_image_base64 expected a value for key path but the IPC call used a bytes payload");
}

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
  auto q = dispatch("query_ollama", Json{{"prompt", "hi"}, {"endpoint", 7}});
  ASSERT_TRUE(q.answer);
  EXPECT_EQ(q.answer->payload,
            "invalid args `endpoint` for command `query_ollama`: invalid type: integer `7`, expected a string");
}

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
  EXPECT_EQ(missing.error(), "Failed to read image: No such file or directory (os error 2)");
  auto folder = quorvane::read_image_base64(dir.string());
  EXPECT_EQ(folder.error(), "Failed to read image: Is a directory (os error 21)");
  std::filesystem::remove_all(dir);
}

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

}  // namespace
