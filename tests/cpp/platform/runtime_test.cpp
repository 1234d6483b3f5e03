// Background tasks are independent: none waits for another, and none can end the program.
#include "platform/runtime.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// Counts arrivals; lets everybody go once `expected` have arrived.
class Gate {
 public:
  explicit Gate(int expected) : expected_(expected) {}
  bool arrive_and_wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (++arrived_ >= expected_) open_.notify_all();
    return open_.wait_for(lock, limit, [&] { return arrived_ >= expected_; });
  }
  int arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int expected_;
  int arrived_ = 0;
};

TEST(Runtime, ManyBlockingTasksRunAtOnceOnAFewTimerWorkers) {
  constexpr int kTasks = 64;
  platform::Runtime runtime(2);
  Gate gate(kTasks);
  std::atomic<int> released{0};
  // Each task blocks until all have started: with a queue or a limit, they never would.
  for (int i = 0; i < kTasks; ++i)
    runtime.spawn([&] {
      if (gate.arrive_and_wait(60s)) released++;
    });
  runtime.shutdown();
  EXPECT_EQ(released.load(), kTasks) << "waited for " << kTasks << " tasks to be running at once; "
                                     << gate.arrived() << " were";
}

TEST(Runtime, AThrowingTaskEndsOnlyItself) {
  platform::Runtime runtime(1);
  std::atomic<int> after{0};
  runtime.spawn([] { throw std::runtime_error("fault in a task"); });
  runtime.spawn([] { throw 7; });
  auto timer = runtime.make_timer();
  timer->start(1ms, [] { throw std::runtime_error("fault in a timer"); });
  runtime.spawn([&] { after++; });
  runtime.shutdown();
  EXPECT_EQ(after.load(), 1);
}

// What a task holds may still use the runtime as it goes (a store's destructor cancels its
// timer), so shutdown must not return before the task's captures are gone. The capture's
// destructor waits, up to a limit, for shutdown to return: it must find that it has not.
TEST(Runtime, ShutdownWaitsUntilATasksCapturesAreReleased) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool shutdown_returned = false;
    bool released = false;
    bool released_after_shutdown = false;
  };
  struct Capture {
    std::shared_ptr<Shared> shared;
    ~Capture() {
      if (!shared) return;
      std::unique_lock lock(shared->mutex);
      shared->released_after_shutdown = shared->changed.wait_for(lock, 2s, [&] { return shared->shutdown_returned; });
      shared->released = true;
      shared->changed.notify_all();
    }
  };
  auto shared = std::make_shared<Shared>();
  {
    platform::Runtime runtime(1);
    auto capture = std::make_shared<Capture>();
    capture->shared = shared;
    runtime.spawn([capture = std::move(capture)] {});
    runtime.shutdown();
    std::lock_guard lock(shared->mutex);
    shared->shutdown_returned = true;
    shared->changed.notify_all();
  }
  std::unique_lock lock(shared->mutex);
  ASSERT_TRUE(shared->changed.wait_for(lock, 60s, [&] { return shared->released; }));
  EXPECT_FALSE(shared->released_after_shutdown) << "the task's captures outlived the runtime's shutdown";
}

}  // namespace
