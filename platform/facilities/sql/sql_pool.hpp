#pragma once
// An open database: its connection and the worker thread that runs all of its work in order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/facilities/sql/sql_connection.hpp"

namespace platform {

class SqlPool {
 public:
  explicit SqlPool(std::unique_ptr<SqlConnection> connection);
  ~SqlPool();  // closes
  SqlPool(const SqlPool&) = delete;
  SqlPool& operator=(const SqlPool&) = delete;

  // Queues `work` for the worker thread. False once the pool is closing.
  bool post(std::function<void(SqlConnection&)> work);
  // Lets queued work finish, then closes the connection. Blocks until then;
  // never call it from the pool's own work.
  void close();

 private:
  void work_loop();

  std::unique_ptr<SqlConnection> connection_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(SqlConnection&)>> queue_;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace platform
