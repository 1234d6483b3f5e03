/*
 * Keeps prepared statements in a list ordered by recent use, with a map from SQL text to list
 * nodes. Statements that are dropped, replaced or cleared are finalized.
 */
#include "platform/facilities/sql/statement_cache.hpp"

namespace platform {

sqlite3_stmt* StatementCache::find(const std::string& sql) {
  auto it = index_.find(sql);
  if (it == index_.end()) return nullptr;
  // splice moves the node without invalidating the iterator stored in index_.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->second;
}

void StatementCache::put(const std::string& sql, sqlite3_stmt* stmt) {
  // With no capacity the statement is finalized at once, so the caller must not use it after put.
  if (capacity_ == 0) {
    sqlite3_finalize(stmt);
    return;
  }
  if (auto it = index_.find(sql); it != index_.end()) {
    sqlite3_finalize(it->second->second);
    entries_.erase(it->second);
    index_.erase(it);
  }
  entries_.emplace_front(sql, stmt);
  index_[sql] = entries_.begin();
  while (entries_.size() > capacity_) {
    sqlite3_finalize(entries_.back().second);
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
}

void StatementCache::clear() {
  for (auto& e : entries_) sqlite3_finalize(e.second);
  entries_.clear();
  index_.clear();
}

}  // namespace platform
