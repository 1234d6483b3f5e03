#include "platform/runtime.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <thread>

namespace platform {

struct Runtime::Impl {
  explicit Impl(unsigned threads) : pool(threads) {}
  asio::thread_pool pool;
};

Runtime& Runtime::instance() {
  static Runtime runtime(std::max(1u, std::thread::hardware_concurrency()));
  return runtime;
}

Runtime::Runtime(unsigned threads) : impl_(std::make_unique<Impl>(threads)) {}
Runtime::~Runtime() { shutdown(); }

void Runtime::spawn(std::function<void()> task) { asio::post(impl_->pool, std::move(task)); }

namespace {
class PoolTimer final : public Runtime::Timer {
 public:
  explicit PoolTimer(asio::thread_pool& pool) : timer_(pool.get_executor()) {}
  void start(std::chrono::milliseconds delay, std::function<void()> fn) override {
    timer_.expires_after(delay);
    timer_.async_wait([fn = std::move(fn)](const std::error_code& ec) {
      if (!ec) fn();
    });
  }
  void cancel() override { timer_.cancel(); }

 private:
  asio::steady_timer timer_;
};
}  // namespace

std::unique_ptr<Runtime::Timer> Runtime::make_timer() { return std::make_unique<PoolTimer>(impl_->pool); }

void Runtime::shutdown() {
  if (impl_) impl_->pool.join();
}

}  // namespace platform
