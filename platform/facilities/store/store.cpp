/*
 * Holds one store's entries as a JSON object behind mutex_ and writes them to its file on demand
 * or after a delay. Edits change only memory; callers follow them with schedule_save. save holds
 * write_mutex_, so file writes run one at a time, and it copies the entries inside that lock, so a
 * later write carries the latest state.
 */
#include "platform/facilities/store/store.hpp"

#include <sstream>

#include "platform/facilities/store/store_file.hpp"
#include "platform/log.hpp"

namespace platform {

Store::Store(std::filesystem::path file, std::uint32_t rid, Json entries, std::unique_ptr<Runtime::Timer> timer)
    : file_(std::move(file)), rid_(rid), entries_(std::move(entries)), timer_(std::move(timer)) {}

Store::~Store() { cancel_save(); }

std::optional<Json> Store::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  // Returns a copy, which stays valid however other threads edit the store afterwards.
  return *it;
}

void Store::set(const std::string& key, Json value) {
  std::lock_guard lock(mutex_);
  entries_[key] = std::move(value);
}

bool Store::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  return entries_.erase(key) > 0;
}

std::vector<std::string> Store::clear() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) keys.push_back(it.key());
  entries_ = Json::object();
  return keys;
}

void Store::replace(Json entries) {
  std::lock_guard lock(mutex_);
  entries_ = std::move(entries);
}

Json Store::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

Result<Unit> Store::save() {
  std::lock_guard write(write_mutex_);
  // exchange clears the flag so only one save moves the file aside. If the move fails, the flag is
  // set again and nothing is written, so the unreadable file is not overwritten.
  if (unreadable_.exchange(false)) {
    if (auto kept = keep_unreadable_store_file(file_); !kept) {
      unreadable_ = true;
      return kept;
    }
  }
  // entries() holds mutex_ only for the copy, so edits are not blocked while the file is written.
  return write_store_file(file_, entries());
}

void Store::schedule_save() {
  std::lock_guard lock(mutex_);
  if (!timer_) return;
  // The task holds only a weak pointer, so a Store destroyed before the delay ends is neither kept
  // alive nor saved.
  timer_->start(kAutoSaveDelay, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->save_or_log();
  });
}

void Store::save_or_log() {
  auto r = save();
  if (r) return;
  // The path is written as a stream writes it: quoted.
  std::ostringstream line;
  line << "Failed to save store " << file_ << ": " << r.error();
  log_line(line.str());
}

void Store::cancel_save() {
  std::lock_guard lock(mutex_);
  if (timer_) timer_->cancel();
}

}  // namespace platform
