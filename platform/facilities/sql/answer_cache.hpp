#pragma once
// The last answers of read-only selects on one connection, each kept with the
// database state it was read at: asked again while that state holds, a select
// answers the same text without reading or encoding the rows again.
#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/invocation.hpp"

namespace platform {

// What the connection knows of the file: other connections' commits move
// `data_version`, this connection's own writes move `own_writes`.
struct DatabaseMark {
  std::int64_t data_version = 0;
  std::int64_t schema_version = 0;
  std::int64_t total_changes = 0;
  std::uint64_t own_writes = 0;
  bool operator==(const DatabaseMark&) const = default;
};

class AnswerCache {
 public:
  static constexpr std::size_t kMaxEntries = 8;
  static constexpr std::size_t kMaxBytes = std::size_t{192} << 20;

  // True when the text alone shows the statement's answer depends on nothing but
  // the stored rows: one SELECT or WITH without clock, random or connection functions.
  static bool may_keep(std::string_view query);

  using Text = AnswerText;

  struct Kept {
    Text answer;
    std::uint64_t tag;  // names this answer; a new answer gets a new tag
  };

  // The kept answer for `key` read at `mark`, or nothing.
  std::optional<Kept> find(const std::string& key, const DatabaseMark& mark);
  // True when the answer named `tag` is kept for `key` and still holds at `mark`.
  bool holds(const std::string& key, const DatabaseMark& mark, std::uint64_t tag);
  // Keeps the answer; answers its tag (0 when it is too large to keep).
  std::uint64_t put(std::string key, const DatabaseMark& mark, Text answer);
  // The length of the answer last kept for `key`, whether it still holds or not (0: none).
  std::size_t last_size(const std::string& key) const;
  void clear();

 private:
  struct Entry {
    std::string key;
    DatabaseMark mark;
    Text answer;
    std::uint64_t tag;
  };
  // The entry for `key` while it still holds at `mark`, moved to the front; stale ones are dropped.
  Entry* current(const std::string& key, const DatabaseMark& mark);
  std::list<Entry> entries_;  // most recently used first
  std::size_t bytes_ = 0;
  // Shared by every connection: a tag names one answer for the life of the process, so the
  // tag a page holds from a connection that has closed (its file replaced) names nothing on
  // the connection to the new file.
  static std::atomic<std::uint64_t> last_tag_;
};

}  // namespace platform
