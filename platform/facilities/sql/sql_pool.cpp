#include "platform/facilities/sql/sql_pool.hpp"

namespace platform {

SqlPool::SqlPool(std::unique_ptr<SqlConnection> connection, std::optional<FileIdentity> file)
    : connection_(std::move(connection)), file_(file), worker_([this] { work_loop(); }) {}

SqlPool::~SqlPool() { close(); }

bool SqlPool::post(std::function<void(SqlConnection&)> work) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return false;
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
  return true;
}

void SqlPool::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void SqlPool::retire() {
  // A failed checkpoint (a reader elsewhere holds the log) leaves the log to the closing's own one.
  post([](SqlConnection& conn) { (void)conn.exec("PRAGMA wal_checkpoint(TRUNCATE)"); });
  close();
}

void SqlPool::work_loop() {
  for (;;) {
    std::function<void(SqlConnection&)> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) break;  // closing and drained
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work(*connection_);
  }
  connection_.reset();
}

}  // namespace platform
