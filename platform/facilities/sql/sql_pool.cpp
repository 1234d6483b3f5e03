#include "platform/facilities/sql/sql_pool.hpp"

namespace platform {

SqlPool::SqlPool(std::filesystem::path path, std::unique_ptr<SqlConnection> first, Connect connect)
    : path_(std::move(path)), connect_(std::move(connect)), connection_(std::move(first)) {
  file_ = connection_ ? connection_->file() : std::nullopt;
  worker_ = std::thread([this] { work_loop(); });
}

SqlPool::~SqlPool() { close(); }

bool SqlPool::post(Work work, Refusal refuse) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return false;
    queue_.push_back(Job{std::move(work), std::move(refuse)});
  }
  wake_.notify_one();
  return true;
}

bool SqlPool::at_path() const {
  auto now = file_identity(path_);
  std::lock_guard lock(mutex_);
  return connection_ && now && now == file_;
}

void SqlPool::stop_statements_after(std::chrono::milliseconds grace) {
  std::lock_guard lock(mutex_);
  stop_at_ = std::chrono::steady_clock::now() + grace;
  if (connection_) connection_->stop_statements_at(*stop_at_);
}

void SqlPool::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void SqlPool::follow(bool for_job) {
  const auto now = file_identity(path_);
  std::unique_ptr<SqlConnection> old;
  {
    std::lock_guard lock(mutex_);
    // Without a connection every job tries the opening again (a file that is no database costs
    // a look at its header), an idle look only when another file is there.
    bool due = connection_ ? !(now && now == file_) : (for_job || now != file_);
    if (!due) return;
    old = std::move(connection_);
  }
  // The connection to the replaced file closes before one to the new file opens: both would
  // take the log and its index by the same path.
  old.reset();
  if (!now && !for_job) {
    // Nothing at the path: the file is made anew when a statement comes, not by an idle look
    // that may fall between another program's delete and its rename.
    std::lock_guard lock(mutex_);
    file_.reset();
    failure_.clear();
    return;
  }
  auto opened = connect_();
  std::lock_guard lock(mutex_);
  if (opened) {
    connection_ = std::move(opened).value();
    file_ = connection_->file();
    failure_.clear();
    if (stop_at_) connection_->stop_statements_at(*stop_at_);
  } else {
    file_ = now;
    failure_ = opened.error();
  }
}

void SqlPool::work_loop() {
  for (;;) {
    std::optional<Job> job;
    {
      std::unique_lock lock(mutex_);
      const bool unsettled = connection_ && connection_->log_holds_frames();
      wake_.wait_for(lock, unsettled ? kEmptyLogInterval : kFollowInterval, [&] { return closing_ || !queue_.empty(); });
      if (!queue_.empty()) {
        job = std::move(queue_.front());
        queue_.pop_front();
      } else if (closing_) {
        break;  // closing and drained
      }
    }
    if (!job) {
      // Idle: a replaced file is let go of at once, so that no log of it stays beside the new one.
      follow(false);
      if (auto* connection = connection_.get()) connection->empty_log();
      continue;
    }
    follow(true);
    SqlConnection* connection = nullptr;
    std::string failure;
    {
      std::lock_guard lock(mutex_);
      connection = connection_.get();
      failure = failure_;
    }
    if (connection) {
      job->work(*connection);
    } else {
      job->refuse(failure);
    }
  }
  std::unique_ptr<SqlConnection> last;
  {
    std::lock_guard lock(mutex_);
    last = std::move(connection_);
  }
}

}  // namespace platform
