/*
 * This is a scripted HTTP server on loopback. The constructor binds port 0 and starts one serving
 * thread, which polls the listening socket every 20 ms and gives each accepted connection its own
 * thread. A connection thread reads a head and a Content-Length body, records the parsed request
 * under mu_, then plays the script's steps. stop_ is guarded by mu_ and signalled through cv_. It
 * is checked between polls and steps, so the destructor can end every thread quickly. serve joins
 * the connection threads before it returns.
 */
#include "support/loopback_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace quorvane::testing {
namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// head_end must be the index of the blank line "\r\n\r\n". The request line is split at its first
// and last space, so "GET /a b HTTP/1.1" gives the target "/a b". A header line without a colon
// becomes a name with an empty value.
RecordedRequest parse_request(const std::string& raw, std::size_t head_end) {
  RecordedRequest r;
  r.raw = raw;
  std::string head = raw.substr(0, head_end);
  std::size_t pos = head.find("\r\n");
  std::string first = head.substr(0, pos);
  auto a = first.find(' '), b = first.rfind(' ');
  r.method = first.substr(0, a);
  r.target = first.substr(a + 1, b - a - 1);
  r.version = first.substr(b + 1);
  while (pos != std::string::npos && pos + 2 < head.size()) {
    std::size_t next = head.find("\r\n", pos + 2);
    std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
    auto colon = line.find(':');
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    r.headers.emplace_back(line.substr(0, colon), value);
    pos = next;
  }
  // Adding 4 skips the blank line itself.
  r.body = raw.substr(head_end + 4);
  return r;
}

}  // namespace

ReplyScript http_reply(int status, const std::string& body, const std::string& content_type) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  if (!content_type.empty()) head += "Content-Type: " + content_type + "\r\n";
  // A 204 reply carries no Content-Length and no body, even when one is passed.
  if (status != 204) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  // The reply is one step with no delay; hold_open is false, so the connection closes after it.
  return ReplyScript{{ReplyStep{{}, head + (status == 204 ? "" : body)}}, false};
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer(ReplyScript script) : script_(std::move(script)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, and getsockname reads the choice back into addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 256) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("bind");
  port_ = ntohs(addr.sin_port);
  // The thread starts last, once listen_fd_ and port_ are set.
  thread_ = std::thread([this] { serve(); });
}

// stop_ is set under the lock so that waiters see it. notify_all wakes threads sleeping in a step
// delay or hold. Joining serve also joins every connection before the listening socket closes.
LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
  ::close(listen_fd_);
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

// This answers true once stopped. A zero duration is a non-blocking check, while a longer one
// sleeps but wakes early on stop.
bool LoopbackHttpServer::wait_or_stop(std::chrono::milliseconds d) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, d, [this] { return stop_; });
}

void LoopbackHttpServer::serve() {
  while (!wait_or_stop(std::chrono::milliseconds(0))) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 20 ms bound means a stop is seen promptly even when no client arrives.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Each connection on its own thread, so many clients can be held at once.
    connections_.emplace_back([this, fd] {
      answer(fd);
      ::close(fd);
    });
  }
  for (auto& t : connections_) t.join();
}

void LoopbackHttpServer::answer(int fd) {
  std::string raw;
  std::size_t head_end = std::string::npos, want = 0;
  // Read the head, then as many body bytes as Content-Length names; give up when stopped.
  while (true) {
    if (head_end == std::string::npos) {
      head_end = raw.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        auto r = parse_request(raw, head_end);
        auto cl = r.header("Content-Length");
        // want is the total byte count to read, for example a head_end of 60 plus 4 plus a
        // Content-Length of 5 gives 69. A missing or unreadable length means no body is awaited.
        want = head_end + 4 + (cl ? std::strtoul(cl->c_str(), nullptr, 10) : 0);
      }
    }
    if (head_end != std::string::npos && raw.size() >= want) break;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 20);
    // This is checked even when data is ready, so a stop abandons a half-read request unrecorded.
    if (wait_or_stop(std::chrono::milliseconds(0))) return;
    if (ready <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // If the peer closed or the read failed, nothing is recorded.
    if (n <= 0) return;
    raw.append(buf, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mu_);
    // The request is parsed again now that raw holds the whole body.
    requests_.push_back(parse_request(raw, head_end));
  }
  for (const auto& step : script_.steps) {
    // The delay waits on cv_, so the destructor cuts a slow script short. A step with no bytes is
    // only a pause.
    if (wait_or_stop(step.delay)) return;
    // MSG_NOSIGNAL turns a send to a closed client into an error rather than SIGPIPE.
    if (!step.bytes.empty() && ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0) return;
  }
  if (script_.hold_open) {
    // Incoming bytes are read and dropped. A read of zero or an error means the client closed.
    while (!wait_or_stop(std::chrono::milliseconds(20))) {
      pollfd p{fd, POLLIN, 0};
      // The client went away: nothing more to hold.
      if (::poll(&p, 1, 0) > 0) {
        char buf[256];
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
      }
    }
  }
}

}  // namespace quorvane::testing
