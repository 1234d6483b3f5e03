// Other commands while fifty AI calls hang on a silent service, beside the same commands with
// none in flight. Rounds interleaved (A, B, A, B...); prints medians and the ratio hung / idle
// (1 means the hung calls hold up nothing).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "host/dispatch.hpp"
#include "support/answer_collector.hpp"
#include "support/loopback_http.hpp"

namespace {

using namespace std::chrono_literals;
using platform::Json;
using quorvane::testing::AnswerCollector;
using quorvane::testing::LoopbackHttpServer;
using quorvane::testing::ReplyScript;
constexpr int kRuns = 9;
constexpr int kHung = 50;

AnswerCollector start(const std::string& name, Json args) {
  AnswerCollector answer;
  platform::Invocation call{name, std::move(args), false, "main", answer.responder()};
  quorvane::dispatch_command(call);
  return answer;
}

// The other commands, one after another, each waited for; answers the milliseconds taken.
double round_of_other_commands(const std::string& picture) {
  auto begin = std::chrono::steady_clock::now();
  start("export_notes", Json{{"format", "json"}, {"notesJson", "[]"}}).wait(60s);
  start("check_ollama", Json{{"endpoint", "http://127.0.0.1:9"}}).wait(60s);
  start("read_image_base64", Json{{"path", picture}}).wait(60s);
  start("get_app_version", Json::object()).wait(60s);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

double with_hung_calls(const std::string& picture) {
  std::vector<AnswerCollector> hung;
  double ms;
  {
    LoopbackHttpServer silent(ReplyScript{{}, true});
    for (int i = 0; i < kHung; ++i)
      hung.push_back(start("query_ollama", Json{{"prompt", "p"}, {"endpoint", silent.endpoint()}, {"model", "m"}}));
    while (silent.requests().size() < kHung) std::this_thread::sleep_for(1ms);
    ms = round_of_other_commands(picture);
  }
  for (auto& h : hung) h.wait(60s);  // the service is gone: they end now
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  auto home = std::filesystem::temp_directory_path() / ("qv-hung-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  const std::string picture = (home / "p.png").string();
  std::ofstream(picture) << std::string(64 * 1024, 'x');
  round_of_other_commands(picture);  // warm-up
  std::vector<double> idle, hung;
  for (int i = 0; i < kRuns; ++i) {
    idle.push_back(round_of_other_commands(picture));
    hung.push_back(with_hung_calls(picture));
  }
  std::printf("other commands, none in flight:    median %.2f ms\n", median(idle));
  std::printf("other commands, %d AI calls hung: median %.2f ms\n", kHung, median(hung));
  std::printf("ratio hung / none: %.2f\n", median(hung) / median(idle));
  std::filesystem::remove_all(home);
  return 0;
}
