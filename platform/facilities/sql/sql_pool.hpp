#pragma once
// An open database address: the connection to the file now at its path, and the worker thread
// that runs all of its work in order. The connection follows the path: before each job, and
// every kFollowInterval while idle, the pool looks at which file the path names, and when another
// program has put another file there (renamed over, deleted, a link retargeted) it closes the
// connection to the replaced file before it opens the new one, as at a first opening.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/facilities/sql/file_identity.hpp"
#include "platform/facilities/sql/sql_connection.hpp"

namespace platform {

class SqlPool {
 public:
  using Work = std::function<void(SqlConnection&)>;
  using Refusal = std::function<void(const std::string& error)>;
  // An opening as at start (migrations included) of the file now at the path.
  using Connect = std::function<Result<std::unique_ptr<SqlConnection>>()>;
  static constexpr std::chrono::milliseconds kFollowInterval{250};
  // While a reader elsewhere keeps the log from being emptied, it is tried again this often:
  // until then a file renamed over this one could be read together with the old log.
  static constexpr std::chrono::milliseconds kEmptyLogInterval{2};

  SqlPool(std::filesystem::path path, std::unique_ptr<SqlConnection> first, Connect connect);
  ~SqlPool();  // closes
  SqlPool(const SqlPool&) = delete;
  SqlPool& operator=(const SqlPool&) = delete;

  // Queues `work` for the worker thread; `refuse` answers instead when there is no connection to
  // the file at the path (its opening failed). False once the pool is closing.
  bool post(Work work, Refusal refuse);
  // True while the connection is open on the file the path names now.
  bool at_path() const;
  // From now on, statements still running after `grace` are stopped (the program is ending).
  void stop_statements_after(std::chrono::milliseconds grace);
  // Lets queued work finish, then closes the connection. Blocks until then;
  // never call it from the pool's own work.
  void close();

 private:
  struct Job {
    Work work;
    Refusal refuse;
  };
  void work_loop();
  // Makes the connection the one to the file at the path, retiring the old one first.
  // `for_job`: a job waits for it.
  void follow(bool for_job);

  const std::filesystem::path path_;
  const Connect connect_;
  // Only the worker changes these; `mutex_` guards them for the readers on other threads.
  std::unique_ptr<SqlConnection> connection_;
  std::optional<FileIdentity> file_;     // the file connection_ opened, or the one whose opening failed
  std::string failure_;                  // why there is no connection
  std::optional<std::chrono::steady_clock::time_point> stop_at_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace platform
