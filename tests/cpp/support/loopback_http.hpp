#pragma once
// A scripted HTTP server on 127.0.0.1 for tests: records each request byte for byte and
// answers it with timed pieces of raw reply, so slow and broken services can be played.
// Connections are served side by side.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane::testing {

struct ReplyStep {
  std::chrono::milliseconds delay{0};  // waited before these bytes go out
  std::string bytes;
};

struct ReplyScript {
  std::vector<ReplyStep> steps;
  bool hold_open = false;  // keep the connection open after the last step until the server stops
};

// A whole reply with Content-Length, sent at once.
ReplyScript http_reply(int status, const std::string& body,
                       const std::string& content_type = "application/json");

struct RecordedRequest {
  std::string raw;  // everything the client sent: head and body
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;
  std::optional<std::string> header(const std::string& name) const;  // case-insensitive
};

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(ReplyScript script);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<RecordedRequest> requests() const;

 private:
  void serve();
  void answer(int fd);
  bool wait_or_stop(std::chrono::milliseconds d);

  ReplyScript script_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // owned by the serving thread
};

}  // namespace quorvane::testing
