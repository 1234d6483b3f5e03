#pragma once
// One SQLite connection with the settings every connection gets:
// foreign keys on, a 5 s busy timeout, up to 100 cached prepared statements.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/facilities/sql/answer_cache.hpp"
#include "platform/facilities/sql/statement_cache.hpp"
#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace platform {

// A select's rows as JSON text, and the tag naming that answer (0 when it is not kept).
// `unchanged` is set, with no text, when the caller's tag still names the current answer.
// The text is shared with the connection's kept answers.
struct SelectAnswer {
  AnswerCache::Text text;
  std::uint64_t tag = 0;
  bool unchanged = false;
};

struct ExecOutcome {
  std::uint64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class SqlConnection {
 public:
  static constexpr int kBusyTimeoutMs = 5000;
  static constexpr std::size_t kStatementCacheSize = 100;

  // Opens (creating when missing) the file; a file created here is put in WAL mode.
  static Result<std::unique_ptr<SqlConnection>> open(const std::filesystem::path& file);
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Runs every statement of `query`, binding `values` into each.
  Result<ExecOutcome> execute(const std::string& query, const Json& values);
  // Runs every statement of `query` and answers the rows as compact JSON text:
  // a list of objects keyed by column name in result order. A read-only select
  // asked again while the file is unchanged answers its last text again.
  Result<AnswerCache::Text> select(const std::string& query, const Json& values);
  // As `select`; when `known_tag` still names the current answer, answers only that.
  // Rows read afresh are also given to `on_part` as they are made, in pieces of about
  // kPartBytes (none for a shorter answer).
  Result<SelectAnswer> select_since(const std::string& query, const Json& values, std::uint64_t known_tag,
                                    const PartSink& on_part = nullptr);
  static constexpr std::size_t kPartBytes = 4u << 20;
  // Runs SQL without parameters or results (bookkeeping, migrations).
  Result<Unit> exec(const std::string& sql);

  // The file's state as this connection sees it now; nothing when it cannot be read.
  std::optional<DatabaseMark> mark();
  // The kept answers that still hold, for a connection to the same file that takes this one's
  // place; none inside a transaction, whose changes other connections cannot see yet.
  AnswerCache answers_that_hold();
  // Takes over the kept answers of the connection this one replaces, taken from it after
  // this connection saw the file at `since`: only while it still sees it so, for then no
  // change was committed in between and they hold here too. Without them, the first answer
  // of every statement here would read and send all its rows again, though nothing changed.
  void take_over_answers(AnswerCache answers, const DatabaseMark& since);

  sqlite3* handle() const { return db_; }
  // The database's error text for the last failure on this connection.
  std::string last_error() const;

 private:
  explicit SqlConnection(sqlite3* db) : db_(db), cache_(kStatementCacheSize) {}
  // Calls `on_row` for each row of each statement of `query`; `read_only` is
  // cleared when any of them may write.
  template <class OnRow, class OnDone>
  Result<Unit> run(const std::string& query, const Json& values, OnRow on_row, OnDone on_done, bool& read_only);
  // `expected_size`: about how long the answer will be (the last one of the same statement).
  Result<std::string> read_rows(const std::string& query, const Json& values, bool& read_only,
                                std::size_t expected_size, const PartSink& on_part);
  // Room for the first answer of a statement, from the file's size (0: let it grow).
  std::size_t first_answer_room() const;
  static constexpr std::uintmax_t kRoomFromFileBytes = 1u << 20;
  static constexpr std::size_t kRoomFromAnswerBytes = 1u << 20;
  static constexpr std::uintmax_t kMaxFirstRoomBytes = 1ull << 30;
  static constexpr std::size_t kKeptSpareBytes = 1u << 20;
  std::optional<std::int64_t> pragma_number(const std::string& pragma);

  sqlite3* db_;  // owned: closed by the destructor
  StatementCache cache_;
  AnswerCache answers_;
  std::uint64_t own_writes_ = 0;
};

// "error returned from database: (code: N) message"
std::string database_error(int code, const char* message);

}  // namespace platform
