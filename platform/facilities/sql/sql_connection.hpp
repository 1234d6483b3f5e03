#pragma once
// One SQLite connection with the settings every connection gets:
// foreign keys on, a 5 s busy timeout, up to 100 cached prepared statements.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/facilities/sql/answer_cache.hpp"
#include "platform/facilities/sql/file_identity.hpp"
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
  // Closes. When another file has taken the path meanwhile (renamed over, or none is there),
  // the close leaves the path to it: it writes the log back only into its own file and removes
  // its own log and index from beside the path, which a second program opening the path would
  // otherwise read as the new file's, and nothing else.
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // The file this connection opened, as found at the path when it opened.
  const std::optional<FileIdentity>& file() const { return file_; }
  // True when this opening made the file.
  bool created() const { return created_; }

  // Runs every statement of `query`, binding `values` into each. A statement that may write
  // answers an error when the file left the path while it ran: its change did not reach the
  // file there now.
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

  // Writes the log back into the file and empties it, outside a transaction, when a write has
  // left frames in it (or an earlier try could not, another program reading then). Between
  // writes the log beside the file then holds nothing: once another program renames a file over
  // this one, a third that opens the path before this connection lets go of it finds an empty
  // log, not this file's pages to read into the new one.
  void empty_log();
  // True while frames wait in the log for a reader elsewhere to let go of it.
  bool log_holds_frames() const { return log_holds_frames_; }

  // The file's state as this connection sees it now; nothing when it cannot be read.
  std::optional<DatabaseMark> mark();
  // Statements running at `when` or later are stopped then (interrupted).
  void stop_statements_at(std::chrono::steady_clock::time_point when);

  sqlite3* handle() const { return db_; }
  // The database's error text for the last failure on this connection.
  std::string last_error() const;

 private:
  SqlConnection(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)), cache_(kStatementCacheSize) {}
  // The changes of a statement that may have written, checked against the file at the path.
  Result<Unit> reached_the_path() const;
  // Removes this connection's own log and index from beside a path another file has taken.
  void leave_the_path();
  static int progress(void* self);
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
  const std::filesystem::path path_;  // as the caller named it (it may be a link)
  std::optional<FileIdentity> file_;
  bool created_ = false;
  // The log and index this connection opened beside its file (the file's link target, if any).
  std::optional<FileIdentity> log_, index_;
  static constexpr int kProgressSteps = 10000;  // virtual machine steps between looks at the clock
  std::atomic<std::chrono::steady_clock::rep> stop_at_{std::chrono::steady_clock::time_point::max().time_since_epoch().count()};
  StatementCache cache_;
  AnswerCache answers_;
  std::uint64_t own_writes_ = 0;
  bool log_holds_frames_ = false;
};

// "error returned from database: (code: N) message"
std::string database_error(int code, const char* message);
// The failure of a write whose file another program replaced while it ran.
inline constexpr const char* kReplacedWhileWriting =
    "the database file was replaced by another program while this statement ran; its changes are not in the file now at its place";

}  // namespace platform
