#pragma once
// One open key-value store: its entries in memory and its file. Memory changes
// at once; the file is written whole, at the latest 100 ms after the last change.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/invocation.hpp"
#include "platform/result.hpp"
#include "platform/runtime.hpp"

namespace platform {

class Store : public std::enable_shared_from_this<Store> {
 public:
  static constexpr std::chrono::milliseconds kAutoSaveDelay{100};

  Store(std::filesystem::path file, std::uint32_t rid, Json entries, std::unique_ptr<Runtime::Timer> timer);
  ~Store();

  const std::filesystem::path& file() const { return file_; }
  std::uint32_t rid() const { return rid_; }

  std::optional<Json> get(const std::string& key) const;
  void set(const std::string& key, Json value);
  bool remove(const std::string& key);
  // Removes every entry; answers the keys that were there.
  std::vector<std::string> clear();
  void replace(Json entries);
  Json entries() const;  // the whole object

  // Writes the whole store now; writes never overlap and each takes the latest entries.
  // A file marked unreadable is first kept aside.
  Result<Unit> save();
  // Saves now and logs a failure: for saves no caller waits on.
  void save_or_log();
  // Whether the file on disk is a regular file that could not be read.
  void mark_unreadable(bool unreadable) { unreadable_ = unreadable; }
  // (Re)starts the delayed save.
  void schedule_save();
  void cancel_save();

 private:
  const std::filesystem::path file_;
  const std::uint32_t rid_;
  mutable std::mutex mutex_;  // entries and timer
  Json entries_;
  std::unique_ptr<Runtime::Timer> timer_;
  std::mutex write_mutex_;  // one file write at a time
  std::atomic<bool> unreadable_{false};
};

}  // namespace platform
