// Background tasks are independent: none waits for another, and none can end the program.
#include "platform/runtime.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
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

}  // namespace
