/*
 * A small most-recently-used list of select answers, capped at eight entries and 192 MiB in total.
 * Each entry holds its key, the DatabaseMark it was read at, the answer text, and a tag from a
 * process-wide counter. current finds an entry, drops it when its mark differs, and otherwise
 * moves it to the front; find and holds build on it. put replaces any entry for the key and evicts
 * from the back. may_keep decides which queries are worth keeping.
 */
#include "platform/facilities/sql/answer_cache.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/ascii.hpp"

namespace platform {
namespace {

// Functions whose value can change while the stored rows stay the same.
constexpr std::array<std::string_view, 14> kVolatile = {
    "random",   "randomblob", "changes",   "total_changes", "last_insert_rowid", "date", "time",
    "datetime", "julianday",  "unixepoch", "strftime",      "current_date",      "current_time",
    "current_timestamp"};

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::atomic<std::uint64_t> AnswerCache::last_tag_{0};

// Matching is on lowercase text. The statement must start with "select" or "with", and then every
// identifier-like word, including those inside string literals and column names, is checked
// against the list. For example, "SELECT date FROM t" is refused.
bool AnswerCache::may_keep(std::string_view query) {
  std::string text = ascii_lower(query);
  size_t start = text.find_first_not_of(" \t\r\n");
  // Empty or all-space text is never kept.
  if (start == std::string::npos) return false;
  std::string_view head = std::string_view(text).substr(start);
  if (head.rfind("select", 0) != 0 && head.rfind("with", 0) != 0) return false;
  for (size_t i = 0; i < text.size();) {
    if (!ident_char(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && ident_char(text[j])) ++j;
    std::string_view word = std::string_view(text).substr(i, j - i);
    if (std::find(kVolatile.begin(), kVolatile.end(), word) != kVolatile.end()) return false;
    i = j;
  }
  return true;
}

AnswerCache::Entry* AnswerCache::current(const std::string& key, const DatabaseMark& mark) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == entries_.end()) return nullptr;
  // A stale entry is erased at once and its bytes subtracted, so it cannot be found again.
  if (!(it->mark == mark)) {
    bytes_ -= it->answer->size();
    entries_.erase(it);
    return nullptr;
  }
  // splice moves the node without copying, so the returned pointer stays valid.
  entries_.splice(entries_.begin(), entries_, it);
  return &entries_.front();
}

std::optional<AnswerCache::Kept> AnswerCache::find(const std::string& key, const DatabaseMark& mark) {
  Entry* e = current(key, mark);
  if (!e) return std::nullopt;
  return Kept{e->answer, e->tag};
}

bool AnswerCache::holds(const std::string& key, const DatabaseMark& mark, std::uint64_t tag) {
  Entry* e = current(key, mark);
  // Tags start at 1, and put returns 0 for answers it does not keep, so a tag of 0 never matches.
  return e && tag != 0 && e->tag == tag;
}

std::uint64_t AnswerCache::put(std::string key, const DatabaseMark& mark, Text answer) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  // The old answer is dropped even when the new one turns out too large, so a key never keeps an
  // answer older than its latest.
  if (it != entries_.end()) {
    bytes_ -= it->answer->size();
    entries_.erase(it);
  }
  // An answer over kMaxBytes alone could never fit, so it is not kept, and 0 tells the caller it
  // has no tag.
  if (answer->size() > kMaxBytes) return 0;
  std::uint64_t tag = ++last_tag_;
  bytes_ += answer->size();
  entries_.push_front(Entry{std::move(key), mark, std::move(answer), tag});
  // Evicts from the back until both limits hold. The new front entry fits within kMaxBytes alone,
  // so it survives.
  while (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) {
    bytes_ -= entries_.back().answer->size();
    entries_.pop_back();
  }
  return tag;
}

// Ignores the mark and does not move the entry, so even a stale answer gives its size.
std::size_t AnswerCache::last_size(const std::string& key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  return it == entries_.end() ? 0 : it->answer->size();
}

void AnswerCache::clear() {
  entries_.clear();
  bytes_ = 0;
}

}  // namespace platform
