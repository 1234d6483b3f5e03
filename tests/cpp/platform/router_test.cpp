// Where calls go: the permission check, facilities and the host's handler.
#include "platform/router.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "support/answer_collector.hpp"

namespace {

using platform::Invocation;
using platform::Json;

using quorvane::testing::Answer;
using quorvane::testing::AnswerCollector;

// Facility named "echo" that answers "say" with "said" and throws on "explode". It returns false
// for any other command, which the router answers as not found.
class EchoFacility final : public platform::Facility {
 public:
  std::string_view name() const override { return "echo"; }
  bool handle(const std::string& command, Invocation& call) override {
    // A command made to throw, as a fault in any facility would.
    if (command == "explode") throw std::runtime_error("kaboom");
    if (command != "say") return false;
    call.respond.resolve(Json("said"));
    return true;
  }
};

class RouterTest : public ::testing::Test {
 protected:
  // The host handler counts every call that reaches it. It throws a std::logic_error or a bare int
  // on two names and claims only "host_cmd"; returning false leaves the router to answer "not
  // found".
  RouterTest() : router(permissions, [this](Invocation& call) {
      host_calls++;
      if (call.name == "host_throw") throw std::logic_error("boom");
      if (call.name == "host_throw_other") throw 42;
      if (call.name != "host_cmd") return false;
      call.respond.resolve(Json("host"));
      return true;
    }) {
    // With this entry, calls come through from the main and capture windows of local pages, while
    // the settings window and a remote page in the main window are refused, as the cases show.
    platform::PermissionEntry main_only{{"main", "capture"}, {}, true, {}};
    permissions.allow("plugin:echo|say", main_only);
    permissions.allow("plugin:echo|missing", main_only);
    permissions.allow("plugin:echo|explode", main_only);
    // "ghost" is allowed but no facility of that name is added, so its call is answered "not
    // found" rather than refused by the ACL.
    permissions.allow("plugin:ghost|say", main_only);
    router.add(&echo);
  }

  // Builds a call with empty object arguments from window "main" and routes it. The answer is then
  // read with a zero wait, so routing must already have settled the responder, which the EXPECT
  // checks first.
  Answer route(const std::string& name, const platform::CallSource& source) {
    AnswerCollector answer;
    Invocation call{name, Json::object(), false, "main", answer.responder()};
    router.route(call, source);
    EXPECT_TRUE(answer.answered()) << name << " was not answered";
    return answer.wait(std::chrono::milliseconds(0));
  }

  platform::PermissionSet permissions;
  platform::Router router;
  EchoFacility echo;
  int host_calls = 0;
  // The app's own main window on a local quorvane page; the remote source below differs only in
  // the local flag and the address.
  const platform::CallSource ours{"main", "main", true, "quorvane://localhost/index.html"};
};

TEST_F(RouterTest, EveryCallIsAnsweredOnceWithTheRightText) {
  struct Case {
    std::string name;
    platform::CallSource source;
    bool ok;
    std::string payload;
  };
  const platform::CallSource remote{"main", "main", false, "https://example.org/"};
  const platform::CallSource other_window{"settings", "settings", true, "quorvane://localhost/"};
  const platform::CallSource capture{"capture", "capture", true, "quorvane://localhost/"};
  // Each throw is turned into an "internal error:" answer, with "unknown exception" when the
  // thrown value is not a std::exception. The last row shows routing still works after the echo
  // facility threw.
  const std::vector<Case> cases = {
      {"plugin:echo|say", ours, true, "\"said\""},
      {"plugin:echo|say", capture, true, "\"said\""},
      {"plugin:echo|say", other_window, false, "Command plugin:echo|say not allowed by ACL"},
      {"plugin:echo|say", remote, false, "Command plugin:echo|say not allowed by ACL"},
      {"plugin:echo|shout", ours, false, "Command plugin:echo|shout not allowed by ACL"},
      // Allowed, but nobody has it.
      {"plugin:echo|missing", ours, false, "Command plugin:echo|missing not found"},
      {"plugin:ghost|say", ours, false, "Command plugin:ghost|say not found"},
      {"host_cmd", ours, true, "\"host\""},
      {"unknown_cmd", ours, false, "Command unknown_cmd not found"},
      // Host commands carry no entries: a remote page is refused before the handler.
      {"host_cmd", remote, false, "Command host_cmd not allowed by ACL"},
      // A throwing command is answered with the error and the road goes on.
      {"host_throw", ours, false, "internal error: boom"},
      {"host_throw_other", ours, false, "internal error: unknown exception"},
      {"plugin:echo|explode", ours, false, "internal error: kaboom"},
      {"plugin:echo|say", ours, true, "\"said\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " from " + c.source.window_label);
    Answer a = route(c.name, c.source);
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(a.payload, c.payload);
  }
  // Four calls reached the host handler: host_cmd, unknown_cmd, host_throw and host_throw_other
  // from our window. The remote host_cmd is refused before it, and no plugin call ever falls
  // through to it.
  EXPECT_EQ(host_calls, 4);
}

TEST(Responder, SettlesExactlyOnce) {
  int answers = 0;
  // Settlement is shared between copies: once r resolves, the copy's reject and the second resolve
  // are dropped, and the copy reports itself settled.
  platform::Responder r([&](bool, platform::AnswerText) { answers++; });
  platform::Responder copy = r;
  r.resolve(Json(1));
  copy.reject("late");
  r.resolve_json("2");
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(copy.settled());
}

TEST(Responder, AFramedAnswerReachesAPlainSinkJoinedAndAFramedSinkWhole) {
  auto body = std::make_shared<const std::string>("[1,2]");
  std::vector<std::string> plain;
  platform::Responder joined([&](bool ok, platform::AnswerText text) { plain.push_back((ok ? "" : "!") + *text); });
  // A responder with only a plain sink gets head, body and tail joined into one text; the later
  // resolve_json is dropped because the first answer settled it.
  joined.resolve_framed("{\"rows\":", body, "}");
  joined.resolve_json("late");
  EXPECT_EQ(plain, std::vector<std::string>{R"({"rows":[1,2]})"});

  std::vector<std::string> pieces;
  // With a framed sink, the pieces arrive apart and the body pointer is passed on unchanged (b ==
  // body compares the shared pointers), and the plain sink is never called.
  platform::Responder framed([&](bool, platform::AnswerText) { pieces.push_back("plain"); },
                             [&](std::string head, platform::AnswerText b, std::string tail) {
                               pieces = {head, b == body ? "the body itself" : *b, tail};
                             });
  framed.resolve_framed("{\"rows\":", body, "}");
  framed.reject("late");
  EXPECT_EQ(pieces, (std::vector<std::string>{"{\"rows\":", "the body itself", "}"}));
}

}  // namespace
