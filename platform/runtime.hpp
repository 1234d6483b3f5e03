#pragma once
// The asynchronous runtime: independent background tasks, each on a thread of
// its own (no queue, no limit), and timers on a small pool.
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class Runtime {
 public:
  // Created on first use; lives until the process ends.
  static Runtime& instance();

  explicit Runtime(unsigned threads);  // timer workers
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a new thread at once. Nobody waits for it; an exception it
  // throws is logged and stops only the task.
  void spawn(std::function<void()> task);

  // A restartable one-shot timer; its callback runs on a worker thread.
  // Not thread-safe: the owner serialises start() and cancel().
  class Timer {
   public:
    virtual ~Timer() = default;
    // (Re)arms the timer; a pending shot is cancelled.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    virtual void cancel() = 0;
  };
  std::unique_ptr<Timer> make_timer();

  // Waits for running tasks to finish and stops the timer workers.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
