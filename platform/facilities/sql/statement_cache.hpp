#pragma once
// Prepared statements of one connection, kept by their SQL text (least recently used dropped).
#include <sqlite3.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace platform {

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The cached statement for `sql`, or nullptr.
  sqlite3_stmt* find(const std::string& sql);
  // Takes ownership of `stmt`; may finalize the least recently used one.
  void put(const std::string& sql, sqlite3_stmt* stmt);
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  using Entry = std::pair<std::string, sqlite3_stmt*>;
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace platform
