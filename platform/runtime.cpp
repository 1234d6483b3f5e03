#include "platform/runtime.hpp"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/log.hpp"

namespace platform {

// Counts the tasks still running, so shutdown can wait for them.
struct TaskCount {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t running = 0;
};

struct Runtime::Impl {
  explicit Impl(unsigned threads) : pool(threads), tasks(std::make_shared<TaskCount>()) {}
  asio::thread_pool pool;  // timers and the fallback when no thread can be started
  std::shared_ptr<TaskCount> tasks;
};

namespace {

void run_guarded(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    log_line(std::string("A background task failed: ") + e.what());
  } catch (...) {
    log_line("A background task failed");
  }
}

}  // namespace

Runtime& Runtime::instance() {
  static Runtime runtime(std::max(1u, std::thread::hardware_concurrency()));
  return runtime;
}

Runtime::Runtime(unsigned threads) : impl_(std::make_unique<Impl>(threads)) {}
Runtime::~Runtime() { shutdown(); }

void Runtime::spawn(std::function<void()> task) {
  auto tasks = impl_->tasks;
  {
    std::lock_guard lock(tasks->mutex);
    ++tasks->running;
  }
  auto body = [tasks, task = std::move(task)]() mutable {
    {
      // The task and its captures go before it counts as finished: a capture's destructor
      // may still use this runtime (a store cancels its timer), and shutdown waits for it.
      auto finished = std::move(task);
      run_guarded(finished);
    }
    std::lock_guard lock(tasks->mutex);
    if (--tasks->running == 0) tasks->idle.notify_all();
  };
  // Shared, so the fallback still has the task when no thread could be started with it.
  auto held = std::make_shared<decltype(body)>(std::move(body));
  // Each task on a thread of its own: a blocking call holds up nothing else.
  try {
    std::thread([held] { (*held)(); }).detach();
  } catch (const std::system_error&) {
    asio::post(impl_->pool, [held] { (*held)(); });
  }
}

namespace {
class PoolTimer final : public Runtime::Timer {
 public:
  explicit PoolTimer(asio::thread_pool& pool) : timer_(pool.get_executor()) {}
  void start(std::chrono::milliseconds delay, std::function<void()> fn) override {
    timer_.expires_after(delay);
    timer_.async_wait([fn = std::move(fn)](const std::error_code& ec) {
      if (!ec) run_guarded(fn);
    });
  }
  void cancel() override { timer_.cancel(); }

 private:
  asio::steady_timer timer_;
};
}  // namespace

std::unique_ptr<Runtime::Timer> Runtime::make_timer() { return std::make_unique<PoolTimer>(impl_->pool); }

void Runtime::shutdown() {
  if (!impl_) return;
  {
    std::unique_lock lock(impl_->tasks->mutex);
    impl_->tasks->idle.wait(lock, [&] { return impl_->tasks->running == 0; });
  }
  impl_->pool.join();
}

}  // namespace platform
