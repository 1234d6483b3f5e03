/*
 * Tests the client for a local model service. query_ollama posts a generation request and returns
 * the reply text or one of OLLAMA_OFFLINE, OLLAMA_BAD_RESPONSE and OLLAMA_EMPTY. check_ollama GETs
 * /api/tags and yields true or false. process_with_ai joins the analysis prompt, the query and the
 * reply reading, falling back to offline analysis. A LoopbackHttpServer plays scripted reply steps
 * and records the requests it got, while OllamaLimits bounds the waits and the body size; the
 * hostile cases check that every call ends within those bounds.
 */
#include "host/commands/ollama.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "host/commands/analysis.hpp"
#include "support/loopback_http.hpp"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::http_reply;
using testing::LoopbackHttpServer;
using testing::ReplyScript;
using testing::ReplyStep;

// Builds a status line with the placeholder reason "X", any extra header lines and the blank line
// that ends the head; no body follows.
std::string head_only(int status, const std::string& extra = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + extra + "\r\n";
}

// A loopback port with nobody listening on it.
std::string refused_endpoint() {
  // Binding to port 0 lets the kernel pick a free port; closing the socket then leaves that port
  // without a listener, so connects to it are refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

// Elapsed time on the monotonic clock, in seconds, for the timing bounds below.
double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// At both 20 and 5000 prompt bytes, the request is a POST to /api/generate with exactly four
// headers. Its body holds model, options (max_tokens 300, temperature 0.3), prompt, and stream
// false, in that order and JSON-escaped.
TEST(QueryOllama, SendsExactlyTheGenerationRequest) {
  for (std::size_t prompt_size : {std::size_t{20}, std::size_t{5000}}) {
    LoopbackHttpServer server(http_reply(200, R"({"model":"m","response":"hi","done":true})"));
    std::string prompt = "line\n\"q\" back\\slash/\x01 \xC3\xBC" + std::string(prompt_size, 'x');
    auto r = query_ollama(prompt, server.endpoint(), "llama\"3");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value(), "hi");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto& q = reqs[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.target, "/api/generate");
    EXPECT_EQ(q.version, "HTTP/1.1");
    EXPECT_EQ(q.body, "{\"model\":\"llama\\\"3\",\"options\":{\"max_tokens\":300,\"temperature\":0.3},\"prompt\":\"line\\n\\\"q\\\" "
                      "back\\\\slash/\\u0001 \xC3\xBC" + std::string(prompt_size, 'x') + "\",\"stream\":false}");
    std::set<std::string> names;
    for (const auto& [k, v] : q.headers) names.insert(k);
    EXPECT_EQ(names, (std::set<std::string>{"Host", "Accept", "Content-Type", "Content-Length"}));
    EXPECT_EQ(q.header("Content-Type"), "application/json");
    EXPECT_EQ(q.header("Accept"), "*/*");
    EXPECT_EQ(q.header("Content-Length"), std::to_string(q.body.size()));
  }
}

struct ReplyCase {
  const char* name;
  ReplyScript script;
  bool ok;
  std::string expected;  // the text, or the error
};

// An object with a string response succeeds whatever the status, even 404 or 500, and a 302 is
// read rather than followed. A body that parses but lacks a string response gives OLLAMA_EMPTY. A
// body that does not parse, has trailing bytes or is cut short gives OLLAMA_BAD_RESPONSE, and a
// reply that is not HTTP is OLLAMA_OFFLINE. Each case sends exactly one request, so there are no
// retries.
TEST(QueryOllama, MapsEachReplyToItsResult) {
  std::vector<ReplyCase> cases = {
      {"empty response text", http_reply(200, R"({"response":""})"), true, ""},
      {"escaped response", http_reply(200, " {\"response\":\"a\\u00e9\\n\"} \n"), true, "a\xC3\xA9\n"},
      {"numeric response", http_reply(200, R"({"response":5})"), false, "OLLAMA_EMPTY"},
      {"null response", http_reply(200, R"({"response":null})"), false, "OLLAMA_EMPTY"},
      {"no response member", http_reply(200, R"({"error":"model not found"})"), false, "OLLAMA_EMPTY"},
      {"a JSON list", http_reply(200, R"(["response","x"])"), false, "OLLAMA_EMPTY"},
      {"a JSON text", http_reply(200, R"("response")"), false, "OLLAMA_EMPTY"},
      {"404 plain text", http_reply(404, "404 page not found", "text/plain"), false, "OLLAMA_BAD_RESPONSE"},
      {"404 with response", http_reply(404, R"({"response":"still read"})"), true, "still read"},
      {"500 with response", http_reply(500, R"({"response":"r"})"), true, "r"},
      {"trailing bytes", http_reply(200, R"({"response":"a"} x)"), false, "OLLAMA_BAD_RESPONSE"},
      {"empty body", http_reply(200, ""), false, "OLLAMA_BAD_RESPONSE"},
      {"broken JSON", http_reply(200, R"({"response":"a")"), false, "OLLAMA_BAD_RESPONSE"},
      {"body cut short",
       ReplyScript{{ReplyStep{{}, head_only(200, "Content-Length: 100\r\n") + R"({"response":"a"})"}}}, false,
       "OLLAMA_BAD_RESPONSE"},
      {"redirect not followed",
       ReplyScript{{ReplyStep{{}, "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 20\r\n\r\n"
                                  R"({"response":"moved"})"}}},
       true, "moved"},
      {"not HTTP at all", ReplyScript{{ReplyStep{{}, "hello there\r\n\r\n"}}}, false, "OLLAMA_OFFLINE"},
  };
  for (auto& c : cases) {
    LoopbackHttpServer server(c.script);
    auto r = query_ollama("p", server.endpoint(), "m");
    EXPECT_EQ(r.has_value(), c.ok) << c.name << ": " << r.error();
    EXPECT_EQ(r ? r.value() : r.error(), c.expected) << c.name;
    EXPECT_EQ(server.requests().size(), 1u) << c.name;
  }
}

// The endpoint is not normalized: "/api/generate" is appended to its path as given, so a trailing
// slash doubles.
TEST(QueryOllama, UsesTheEndpointVerbatim) {
  struct Case {
    std::string suffix, target;
  };
  for (const auto& c : std::vector<Case>{{"/", "//api/generate"}, {"/ollama", "/ollama/api/generate"},
                                         {"/a/b/", "/a/b//api/generate"}}) {
    LoopbackHttpServer server(http_reply(200, R"({"response":"ok"})"));
    auto r = query_ollama("p", server.endpoint() + c.suffix, "m");
    ASSERT_TRUE(r) << c.suffix << ": " << r.error();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, c.target);
  }
}

// Empty, scheme-less, non-HTTP, host-less, malformed and refused endpoints all fail within 2 s as
// OLLAMA_OFFLINE, while check_ollama reports them as a successful false rather than an error.
TEST(QueryOllama, UnusableEndpointsAreOffline) {
  for (const std::string& endpoint :
       {std::string(""), std::string("localhost:11434"), std::string("ftp://127.0.0.1:1"),
        std::string("http://"), std::string("not a url"), refused_endpoint()}) {
    auto start = std::chrono::steady_clock::now();
    auto r = query_ollama("p", endpoint, "m");
    ASSERT_FALSE(r) << endpoint;
    EXPECT_EQ(r.error(), "OLLAMA_OFFLINE") << endpoint;
    EXPECT_LT(seconds_since(start), 2.0) << endpoint;
    auto check = check_ollama(endpoint);
    ASSERT_TRUE(check) << endpoint;
    EXPECT_FALSE(check.value()) << endpoint;
  }
}

// The proxy variables point at a second server, which must receive nothing.
TEST(QueryOllama, NeverGoesThroughAProxyFromTheEnvironment) {
  LoopbackHttpServer proxy(http_reply(200, R"({"response":"from the proxy"})"));
  LoopbackHttpServer service(http_reply(200, R"({"response":"direct"})"));
  const char* vars[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"};
  for (const char* v : vars) setenv(v, proxy.endpoint().c_str(), 1);
  auto r = query_ollama("p", service.endpoint(), "m");
  for (const char* v : vars) unsetenv(v);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), "direct");
  EXPECT_TRUE(proxy.requests().empty());
}

// The head comes only after 2 s, so with 300 ms limits the call gives up after about 0.3 s and
// reports the service as offline.
TEST(QueryOllama, HeadHeldBackPastTheLimitIsOffline) {
  LoopbackHttpServer server(ReplyScript{{ReplyStep{2000ms, head_only(200, "Content-Length: 2\r\n") + "{}"}}});
  auto start = std::chrono::steady_clock::now();
  auto r = query_ollama("p", server.endpoint(), "m", OllamaLimits{300ms, 300ms});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "OLLAMA_OFFLINE");
  EXPECT_GE(seconds_since(start), 0.25);
  EXPECT_LT(seconds_since(start), 1.5);
}

// Here the head arrives at once and the body stalls; a call that got a head but no full body is
// BAD_RESPONSE, not OFFLINE.
TEST(QueryOllama, BodyStillSendingAtTheLimitIsBadResponse) {
  ReplyScript script{{ReplyStep{{}, head_only(200, "Content-Length: 30\r\n") + R"({"response":)"},
                      ReplyStep{2000ms, R"("late"})"}}};
  LoopbackHttpServer server(script);
  auto start = std::chrono::steady_clock::now();
  auto r = query_ollama("p", server.endpoint(), "m", OllamaLimits{400ms, 400ms});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "OLLAMA_BAD_RESPONSE");
  EXPECT_LT(seconds_since(start), 1.5);
}

// Two 100 ms pauses stay well inside the 2 s limits, so the reply is read whole.
TEST(QueryOllama, ASlowButTimelyReplyIsRead) {
  ReplyScript script{{ReplyStep{100ms, head_only(200, "Content-Length: 17\r\n")}, ReplyStep{100ms, R"({"response":"ok"})"}}};
  LoopbackHttpServer server(script);
  auto r = query_ollama("p", server.endpoint(), "m", OllamaLimits{2000ms, 2000ms});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), "ok");
}

// Any 2xx status is true, and 300 and above false. The probe is a GET to /api/tags with no body
// and no User-Agent header.
TEST(CheckOllama, TrueExactlyForSuccessStatuses) {
  for (auto [status, expected] : std::vector<std::pair<int, bool>>{
           {200, true}, {204, true}, {299, true}, {300, false}, {404, false}, {500, false}}) {
    LoopbackHttpServer server(http_reply(status, R"({"models":[]})"));
    auto r = check_ollama(server.endpoint());
    ASSERT_TRUE(r) << status;
    EXPECT_EQ(r.value(), expected) << status;
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].target, "/api/tags");
    EXPECT_TRUE(reqs[0].body.empty());
    EXPECT_FALSE(reqs[0].header("User-Agent"));
  }
}

TEST(CheckOllama, DoesNotWaitForTheBody) {
  // The head arrives, the body never does: the answer comes from the status alone.
  ReplyScript script{{ReplyStep{{}, head_only(200, "Content-Length: 1000\r\n") + "{"}}, true};
  LoopbackHttpServer server(script);
  auto start = std::chrono::steady_clock::now();
  // The check returns within 1 s, as soon as the 200 head is in, though the rest of the announced
  // 1000 body bytes never come and the 3 s limit is never reached.
  auto r = check_ollama(server.endpoint(), OllamaLimits{1000ms, 3000ms});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r.value());
  EXPECT_LT(seconds_since(start), 1.0);
}

TEST(CheckOllama, SilenceWithAShortLimitIsFalse) {
  LoopbackHttpServer server(ReplyScript{{}, true});
  auto start = std::chrono::steady_clock::now();
  // Nothing is ever sent, yet the answer is false within 1.5 s, so the 60 s limit does not govern
  // this wait.
  auto r = check_ollama(server.endpoint(), OllamaLimits{60000ms, 300ms});
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.value());
  EXPECT_LT(seconds_since(start), 1.5);
}

TEST(CheckOllama, SilenceIsFalseAfterTheRealFiveSeconds) {
  LoopbackHttpServer server(ReplyScript{{}, true});
  auto start = std::chrono::steady_clock::now();
  // With default limits the check waits about five seconds of silence before answering false.
  auto r = check_ollama(server.endpoint());
  double waited = seconds_since(start);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.value());
  EXPECT_GE(waited, 4.9);
  EXPECT_LT(waited, 6.5);
}

TEST(ProcessWithAi, SendsTheAnalysisPromptAndReadsTheReply) {
  // The response string itself holds a fenced JSON record; the request body must equal
  // generate_request_body applied to analysis_prompt of the text.
  LoopbackHttpServer server(http_reply(200, "{\"response\":" + std::string("\"") +
                                                "```json\\n{\\\"summary\\\":\\\"S.\\\",\\\"tags\\\":[\\\"a\\\"],"
                                                "\\\"entities\\\":[],\\\"connections\\\":[\\\"c\\\"]}\\n```\"}"));
  auto r = process_with_ai("my text", server.endpoint(), "llama3.2");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(to_json(r.value()), R"({"summary":"S.","tags":["a"],"entities":[],"connections":["c"]})");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, generate_request_body("llama3.2", analysis_prompt("my text")));
}

TEST(ProcessWithAi, OnlyAnUnreachableServiceFallsBack) {
  // Only OLLAMA_OFFLINE turns into offline_analysis of the text; an empty or bad response is
  // returned as the error.
  auto offline = process_with_ai("The Quick brown fox, jumping over the lazy dogs!", refused_endpoint(), "m");
  ASSERT_TRUE(offline) << offline.error();
  EXPECT_EQ(to_json(offline.value()),
            R"({"summary":"9 words captured","tags":["brown","dogs","jumping","quick"],"entities":[],"connections":[]})");

  for (auto& [script, error] : std::vector<std::pair<ReplyScript, std::string>>{
           {http_reply(200, R"({"response":1})"), "OLLAMA_EMPTY"},
           {http_reply(404, "nope", "text/plain"), "OLLAMA_BAD_RESPONSE"}}) {
    LoopbackHttpServer server(script);
    auto r = process_with_ai("words here", server.endpoint(), "m");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), error);
  }
}

// A service that misbehaves in one of the ways a hostile or broken one can.
struct Hostile {
  std::string name;
  ReplyScript script;
  std::string query_error;  // what query_ollama answers
};

std::vector<Hostile> hostile_services() {
  // The head announces a 2^40-byte body; the script then sends 20 MiB and goes quiet, so only a
  // size cut or a timeout can end the read.
  const std::string endless_head = head_only(200, "Content-Length: 1099511627776\r\n") + R"({"response":")";
  ReplyScript endless{{ReplyStep{{}, endless_head}}, true};
  // 20 MiB in 1 MiB pieces, then nothing until the server stops.
  for (int i = 0; i < 20; ++i) endless.steps.push_back(ReplyStep{{}, std::string(1u << 20, 'a')});
  // Forty one-byte pieces 50 ms apart take about 2 s, past the 1.5 s limits, and still fall short
  // of the 100 bytes announced.
  ReplyScript drip{{ReplyStep{{}, head_only(200, "Content-Length: 100\r\n")}}, true};
  for (int i = 0; i < 40; ++i) drip.steps.push_back(ReplyStep{50ms, "a"});
  std::string huge_head = "HTTP/1.1 200 OK\r\n";
  // 4000 header lines of over 100 bytes each make a head of roughly 460 KB.
  for (int i = 0; i < 4000; ++i) huge_head += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'h') + "\r\n";
  return {
      {"endless body", endless, "OLLAMA_BAD_RESPONSE"},
      {"slow drip", drip, "OLLAMA_BAD_RESPONSE"},
      {"hung head", ReplyScript{{ReplyStep{{}, "HTTP/1.1 200 OK\r\nContent-"}}, true}, "OLLAMA_OFFLINE"},
      {"huge headers", ReplyScript{{ReplyStep{{}, huge_head + "\r\n{}"}}, true}, "OLLAMA_BAD_RESPONSE"},
      {"closed before any reply", ReplyScript{{}, false}, "OLLAMA_OFFLINE"},
      {"closed in the body", ReplyScript{{ReplyStep{{}, head_only(200, "Content-Length: 50\r\n") + "{\"res"}}, false},
       "OLLAMA_BAD_RESPONSE"},
  };
}

// Each call must fail with its listed error well before the 60 s default, and check_ollama must
// still return a value for every service.
TEST(HostileService, EveryCallEndsWithinItsOwnLimitAndTheRightError) {
  const OllamaLimits limits{1500ms, 1500ms};
  for (const auto& h : hostile_services()) {
    SCOPED_TRACE(h.name);
    LoopbackHttpServer server(h.script);
    auto start = std::chrono::steady_clock::now();
    auto r = query_ollama("p", server.endpoint(), "m", limits);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), h.query_error);
    // Generous: the point is that no call runs on to the 60 s default.
    EXPECT_LT(seconds_since(start), 20.0);
    auto up = check_ollama(server.endpoint(), limits);
    ASSERT_TRUE(up);
    if (h.name == "huge headers") {
      EXPECT_FALSE(up.value()) << "a head over the limit is not an answer";
    }
  }
}

TEST(HostileService, AnEndlessBodyIsCutAtTheLimitNotAtTheTimeout) {
  auto services = hostile_services();
  // The first hostile service is the endless body.
  LoopbackHttpServer server(services[0].script);
  auto start = std::chrono::steady_clock::now();
  // The default 60 s limit: only cutting the transfer ends this call early.
  auto r = query_ollama("p", server.endpoint(), "m");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "OLLAMA_BAD_RESPONSE");
  EXPECT_LT(seconds_since(start), 30.0);
}

// The body is 1015 bytes: 13 before the 1000 letters and 2 after. A limit of 1015 reads it and
// 1014 fails, so the limit is inclusive.
TEST(HostileService, TheBodyLimitIsExact) {
  for (std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
    std::string body = R"({"response":")" + std::string(1000, 'a') + "\"}";
    OllamaLimits limits;
    limits.max_body_bytes = body.size() - extra;
    LoopbackHttpServer server(http_reply(200, body));
    auto r = query_ollama("p", server.endpoint(), "m", limits);
    if (extra == 0) {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(r.value().size(), 1000u);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), "OLLAMA_BAD_RESPONSE");
    }
  }
}

// An embedded NUL makes the endpoint unusable before any connection: the query is OFFLINE, the
// check false, and the server sees nothing.
TEST(HostileService, AnEndpointWithANulIsNeverSent) {
  LoopbackHttpServer server(http_reply(200, R"({"response":"x"})"));
  std::string endpoint = server.endpoint() + "/a";
  endpoint += '\0';
  endpoint += "b";
  auto q = query_ollama("p", endpoint, "m");
  ASSERT_FALSE(q);
  EXPECT_EQ(q.error(), "OLLAMA_OFFLINE");
  auto c = check_ollama(endpoint);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c.value());
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace quorvane
