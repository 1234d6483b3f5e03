#include "platform/facilities/sql/sql_connection.hpp"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/json/json_writer.hpp"
#include "platform/text.hpp"

#include "platform/facilities/sql/sql_values.hpp"

namespace platform {
namespace {

bool only_space(const char* p, const char* end) {
  for (; p < end; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

std::string database_error(int code, const char* message) {
  return "error returned from database: (code: " + std::to_string(code) + ") " +
         (message ? message : sqlite3_errstr(code));
}

Result<std::unique_ptr<SqlConnection>> SqlConnection::open(const std::filesystem::path& file) {
  using R = Result<std::unique_ptr<SqlConnection>>;
  std::error_code ec;
  // An empty file holds no database yet, so no journal mode of its own either (another program
  // that opened the path first, to read it, leaves one behind).
  auto size = std::filesystem::file_size(file, ec);
  bool existed = !ec && size > 0;
  sqlite3* db = nullptr;
  // A connection is used by one thread at a time (its pool's worker), so it takes no lock
  // of its own on every column read.
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string error = database_error(db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : nullptr);
    sqlite3_close(db);
    return R::err(error);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  std::unique_ptr<SqlConnection> conn(new SqlConnection(db, file));
  sqlite3_progress_handler(db, kProgressSteps, &SqlConnection::progress, conn.get());
  if (auto r = conn->exec("PRAGMA foreign_keys = ON"); !r) return R::err(r.error());
  // A file that already exists keeps the journal mode it has.
  if (!existed)
    if (auto r = conn->exec("PRAGMA journal_mode = WAL"); !r) return R::err(r.error());
  // Reading the header here makes a file that is no database fail the opening; in WAL mode it
  // also opens the log and its index, which this connection then holds until it closes.
  if (auto r = conn->exec("PRAGMA schema_version"); !r) return R::err(r.error());
  conn->file_ = file_identity(file);
  conn->created_ = !existed;
  if (const char* main = sqlite3_db_filename(db, "main"); main && *main) {
    if (const char* wal = sqlite3_filename_wal(main); wal && *wal) conn->log_ = file_identity(wal);
    conn->index_ = file_identity(std::string(main) + "-shm");
  }
  return R::ok(std::move(conn));
}

SqlConnection::~SqlConnection() {
  cache_.clear();
  int moved = 0;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) leave_the_path();
  sqlite3_close_v2(db_);
}

void SqlConnection::leave_the_path() {
  const char* main = sqlite3_db_filename(db_, "main");
  if (main && *main) {
    // Only what this connection opened is removed: a log at the path that another program
    // brought with its file, or opened for it since, is that file's. Removed first, since a
    // second program may open the path any moment now.
    const char* wal = sqlite3_filename_wal(main);
    if (wal && *wal && log_ && file_identity(wal) == log_) ::unlink(wal);
    std::string shm = std::string(main) + "-shm";
    if (index_ && file_identity(shm) == index_) ::unlink(shm.c_str());
  }
  // What the log holds goes into this connection's own file (through the descriptors it holds,
  // so it reaches that file wherever it was moved to), never into the one at the path now.
  sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // SQLite's own close of a moved file neither writes the log back nor removes anything by its path.
}

int SqlConnection::progress(void* self) {
  auto* conn = static_cast<SqlConnection*>(self);
  auto stop_at = conn->stop_at_.load(std::memory_order_relaxed);
  if (stop_at == std::chrono::steady_clock::time_point::max().time_since_epoch().count()) return 0;
  return std::chrono::steady_clock::now().time_since_epoch().count() >= stop_at ? 1 : 0;
}

void SqlConnection::stop_statements_at(std::chrono::steady_clock::time_point when) {
  stop_at_.store(when.time_since_epoch().count(), std::memory_order_relaxed);
}

void SqlConnection::empty_log() {
  if (!log_holds_frames_ || !sqlite3_get_autocommit(db_)) return;
  // Without waiting: a reader elsewhere holding the log's start only puts it off to a later try.
  sqlite3_busy_timeout(db_, 0);
  int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Tried again only when others held the log; a failure of the file itself is not retried.
  log_holds_frames_ = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

Result<Unit> SqlConnection::reached_the_path() const {
  auto now = file_identity(path_);
  if (now && now == file_) return Result<Unit>::ok({});
  return Result<Unit>::err(kReplacedWhileWriting);
}

std::string SqlConnection::last_error() const {
  return database_error(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

template <class OnRow, class OnDone>
Result<Unit> SqlConnection::run(const std::string& query, const Json& values, OnRow on_row, OnDone on_done,
                                bool& read_only) {
  // SQLite reads a text only up to a NUL, and what followed would never be run.
  if (std::memchr(query.data(), '\0', query.size()))
    return Result<Unit>::err("invalid query: the statement text contains a NUL character");
  const char* start = query.c_str();
  const char* end = start + query.size();
  const char* p = start;
  while (p < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = end;
    bool cached = false;
    if (p == start) {
      stmt = cache_.find(query);
      cached = stmt != nullptr;
    }
    if (!stmt) {
      int rc = sqlite3_prepare_v3(db_, p, static_cast<int>(end - p), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
      if (rc != SQLITE_OK) return Result<Unit>::err(last_error());
      if (!stmt) {  // only a comment or white space was left
        p = tail;
        continue;
      }
    }
    // A text holding one statement is kept for the next call; others are prepared each time.
    bool keep = cached || (p == start && only_space(tail, end));
    auto release = [&] {
      if (keep) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (!cached) cache_.put(query, stmt);
      } else {
        sqlite3_finalize(stmt);
      }
    };
    if (!sqlite3_stmt_readonly(stmt) || !only_space(tail, end)) read_only = false;
    if (auto b = bind_values(stmt, values); !b) {
      release();
      return b;
    }
    sqlite3_int64 before = sqlite3_total_changes64(db_);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) on_row(stmt);
    if (rc != SQLITE_DONE) {
      std::string error = last_error();
      release();
      return Result<Unit>::err(error);
    }
    if (sqlite3_total_changes64(db_) != before) on_done(static_cast<std::uint64_t>(sqlite3_changes64(db_)));
    release();
    p = tail;
  }
  return Result<Unit>::ok({});
}

Result<ExecOutcome> SqlConnection::execute(const std::string& query, const Json& values) {
  ExecOutcome out;
  bool read_only = true;
  ++own_writes_;
  auto r = run(query, values, [](sqlite3_stmt*) {}, [&](std::uint64_t changed) { out.rows_affected += changed; },
               read_only);
  if (!read_only) {
    // Only after a write that went through: one refused by the file system may have left a
    // log the checkpoint cannot write back (a file that may not grow is read past its end).
    log_holds_frames_ = log_holds_frames_ || r;
    empty_log();
    if (auto reached = reached_the_path(); !reached) return Result<ExecOutcome>::err(reached.error());
  }
  if (!r) return Result<ExecOutcome>::err(r.error());
  out.last_insert_id = sqlite3_last_insert_rowid(db_);
  return Result<ExecOutcome>::ok(out);
}

std::optional<std::int64_t> SqlConnection::pragma_number(const std::string& pragma) {
  sqlite3_stmt* stmt = cache_.find(pragma);
  if (!stmt) {
    if (sqlite3_prepare_v3(db_, pragma.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return std::nullopt;
    }
    cache_.put(pragma, stmt);
  }
  std::optional<std::int64_t> value;
  if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  return value;
}

std::optional<DatabaseMark> SqlConnection::mark() {
  // Only the main file's state is watched: with other files attached nothing is kept.
  if (sqlite3_db_name(db_, 2) != nullptr) return std::nullopt;
  auto data = pragma_number("PRAGMA data_version");
  auto schema = pragma_number("PRAGMA schema_version");
  if (!data || !schema) return std::nullopt;
  return DatabaseMark{*data, *schema, sqlite3_total_changes64(db_), own_writes_};
}

Result<AnswerCache::Text> SqlConnection::select(const std::string& query, const Json& values) {
  auto r = select_since(query, values, 0);
  if (!r) return Result<AnswerCache::Text>::err(r.error());
  return Result<AnswerCache::Text>::ok(std::move(r).value().text);
}

Result<SelectAnswer> SqlConnection::select_since(const std::string& query, const Json& values,
                                                 std::uint64_t known_tag, const PartSink& on_part) {
  using R = Result<SelectAnswer>;
  std::optional<DatabaseMark> before;
  std::string key;
  std::size_t expected_size = 0;
  if (AnswerCache::may_keep(query) && (before = mark())) {
    key = query;
    key.push_back('\0');
    key += values.dump(-1, ' ', false, Json::error_handler_t::replace);
    expected_size = answers_.last_size(key);
    if (answers_.holds(key, *before, known_tag)) return R::ok(SelectAnswer{nullptr, known_tag, true});
    if (auto kept = answers_.find(key, *before)) return R::ok(SelectAnswer{std::move(kept->answer), kept->tag, false});
  }
  bool read_only = true;
  auto rows = read_rows(query, values, read_only, expected_size, on_part);
  if (!read_only) {
    ++own_writes_;
    log_holds_frames_ = log_holds_frames_ || rows;
    empty_log();
    if (auto reached = reached_the_path(); !reached) return R::err(reached.error());
  }
  if (!rows) return R::err(rows.error());
  SelectAnswer out{std::make_shared<const std::string>(std::move(rows).value()), 0, false};
  // Kept only when the reading changed nothing: the mark taken before still describes the file.
  if (before && read_only && mark() == before) out.tag = answers_.put(std::move(key), *before, out.text);
  return R::ok(std::move(out));
}

Result<std::string> SqlConnection::read_rows(const std::string& query, const Json& values, bool& read_only,
                                             std::size_t expected_size, const PartSink& on_part) {
  // Rows are written straight to JSON text: the answer can be many megabytes, and room for
  // about the last one's length saves copying it over and over while it grows.
  std::string out;
  if (expected_size) out.reserve(expected_size + expected_size / 16);
  // Without a last answer to go by, only one that grows past a megabyte gets the file's room:
  // short answers, most of them, pay for no look at the file.
  bool roomed = expected_size != 0;
  out.push_back('[');
  std::vector<std::string> names;  // each `"name":`
  std::size_t part_from = out.size();  // where the rows not yet given as a part begin
  sqlite3_stmt* named_for = nullptr;
  auto on_row = [&](sqlite3_stmt* stmt) {
    int n = sqlite3_column_count(stmt);
    if (stmt != named_for || names.size() != static_cast<size_t>(n)) {
      names.clear();
      for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        names.push_back(json::quoted(to_well_formed_utf8(name ? name : "")) + ':');
      }
      named_for = stmt;
    }
    if (out.size() > 1) out.push_back(',');
    out.push_back('{');
    for (int i = 0; i < n; ++i) {
      if (i) out.push_back(',');
      out += names[static_cast<size_t>(i)];
      append_column_value(out, stmt, i);
    }
    out.push_back('}');
    if (!roomed && out.size() >= kRoomFromAnswerBytes) {
      roomed = true;
      out.reserve(first_answer_room());
    }
    if (on_part && out.size() - part_from >= kPartBytes) {
      std::size_t from = out[part_from] == ',' ? part_from + 1 : part_from;
      on_part(std::string_view(out).substr(from, out.size() - from), out.size());
      part_from = out.size();
    }
  };
  auto r = run(query, values, on_row, [](std::uint64_t) {}, read_only);
  if (!r) return Result<std::string>::err(r.error());
  out.push_back(']');
  // A short answer does not keep a first answer's room with it.
  if (out.capacity() > 2 * out.size() + kKeptSpareBytes) out.shrink_to_fit();
  return Result<std::string>::ok(std::move(out));
}

std::size_t SqlConnection::first_answer_room() const {
  // Room the rows may never use costs address space, not memory: untouched pages are not
  // given to the process. Twice the file's bytes hold a whole table's rows as JSON text,
  // so a first large answer grows without being copied again and again.
  const char* file = sqlite3_db_filename(db_, "main");
  if (!file || !*file) return 0;
  std::error_code ec;
  std::uintmax_t bytes = 0;
  for (const std::string& name : {std::string(file), std::string(file) + "-wal"}) {
    auto n = std::filesystem::file_size(name, ec);
    if (!ec) bytes += n;
  }
  if (bytes < kRoomFromFileBytes) return 0;
  return static_cast<std::size_t>(std::min<std::uintmax_t>(2 * bytes, kMaxFirstRoomBytes));
}

Result<Unit> SqlConnection::exec(const std::string& sql) {
  ++own_writes_;
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) {
    log_holds_frames_ = true;
    return Result<Unit>::ok({});
  }
  std::string error = database_error(sqlite3_extended_errcode(db_), message ? message : sqlite3_errmsg(db_));
  sqlite3_free(message);
  return Result<Unit>::err(error);
}

}  // namespace platform
