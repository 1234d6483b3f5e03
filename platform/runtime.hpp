#pragma once
// The asynchronous runtime: a thread pool (one worker per core) with timers.
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class Runtime {
 public:
  // Created on first use; lives until the process ends.
  static Runtime& instance();

  explicit Runtime(unsigned threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread. Nobody waits for it.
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

  // Waits for queued work to finish and stops the workers.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
