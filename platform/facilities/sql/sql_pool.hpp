#pragma once
// An open database: its connection and the worker thread that runs all of its work in order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/facilities/sql/file_identity.hpp"
#include "platform/facilities/sql/sql_connection.hpp"

namespace platform {

class SqlPool {
 public:
  // `file`: the file the connection opened, as it was found at the opening.
  SqlPool(std::unique_ptr<SqlConnection> connection, std::optional<FileIdentity> file);
  ~SqlPool();  // closes
  SqlPool(const SqlPool&) = delete;
  SqlPool& operator=(const SqlPool&) = delete;

  // Queues `work` for the worker thread. False once the pool is closing.
  bool post(std::function<void(SqlConnection&)> work);
  // Lets queued work finish, then closes the connection. Blocks until then;
  // never call it from the pool's own work.
  void close();
  // As `close`, writing the log back into the file first, so that none is left at its path.
  void retire();
  const std::optional<FileIdentity>& file() const { return file_; }

 private:
  void work_loop();

  std::unique_ptr<SqlConnection> connection_;
  const std::optional<FileIdentity> file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(SqlConnection&)>> queue_;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace platform
