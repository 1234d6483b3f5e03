/*
 * Brings a database up to a migration list. It makes sure the bookkeeping table exists, refuses to
 * go on while any row is marked unsuccessful, and loads the recorded versions with their digests.
 * It then fails if a recorded version is missing from the list or its SQL digest has changed.
 * Every other migration runs in list order through apply_one, each in its own transaction with its
 * row, followed by an update that records its time. Statement wraps prepare and finalize so every
 * early return releases its statement.
 */
#include "platform/facilities/sql/migrator.hpp"

#include <chrono>
#include <map>
#include <string>

#include "platform/facilities/sql/sha384.hpp"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(SqlConnection& db, const std::string& sql) : db_(db) {
    // The return code is kept so that ok() can report a failed prepare to the caller.
    rc_ = sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  sqlite3_stmt* get() const { return stmt_; }
  // Steps to the end; false on an error.
  bool run() {
    // Rows are stepped through and discarded; rc_ ends at DONE or at the error that stopped the
    // stepping.
    while ((rc_ = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    return rc_ == SQLITE_DONE;
  }
  std::string error() const { return db_.last_error(); }

 private:
  SqlConnection& db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

Result<Unit> fail(const std::string& text) { return Result<Unit>::err(text); }
std::string num(std::int64_t v) { return std::to_string(v); }
const std::string kTable = kMigrationTable;

Result<Unit> ensure_table(SqlConnection& db) {
  return db.exec("CREATE TABLE IF NOT EXISTS " + kTable +
                 " (\n"
                 "    version BIGINT PRIMARY KEY,\n"
                 "    description TEXT NOT NULL,\n"
                 "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
                 "    success BOOLEAN NOT NULL,\n"
                 "    checksum BLOB NOT NULL,\n"
                 "    execution_time BIGINT NOT NULL\n"
                 ")");
}

Result<Unit> insert_row(SqlConnection& db, const Migration& m, const std::string& digest) {
  // Rows start with execution_time -1; apply_one writes the measured time after the commit.
  Statement st(db, "INSERT INTO " + kTable +
                       " (version, description, success, checksum, execution_time) VALUES (?1, ?2, TRUE, ?3, -1)");
  if (!st.ok()) return fail(st.error());
  sqlite3_bind_int64(st.get(), 1, m.version);
  sqlite3_bind_text64(st.get(), 2, m.description.data(), m.description.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_bind_blob64(st.get(), 3, digest.data(), digest.size(), SQLITE_TRANSIENT);
  if (!st.run()) return fail(st.error());
  return Result<Unit>::ok({});
}

Result<Unit> apply_one(SqlConnection& db, const Migration& m, const std::string& digest) {
  auto started = Clock::now();
  // IMMEDIATE takes the write lock at the start, so the migration cannot fail halfway for lack of
  // it.
  if (auto r = db.exec("BEGIN IMMEDIATE"); !r) return r;
  auto rollback = [&](const std::string& error) {
    db.exec("ROLLBACK");
    return fail(error);
  };
  // exec runs every statement in the migration text, and any failure undoes them all together with
  // the row.
  if (auto r = db.exec(m.sql); !r) return rollback("while executing migration " + num(m.version) + ": " + r.error());
  if (auto r = insert_row(db, m, digest); !r) return rollback(r.error());
  if (auto r = db.exec("COMMIT"); !r) return rollback(r.error());
  // The time is in nanoseconds and includes the commit. The update below runs outside the
  // transaction, so if it fails the migration stays applied with -1.
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started).count();
  Statement st(db, "UPDATE " + kTable + " SET execution_time = ?1 WHERE version = ?2");
  if (!st.ok()) return fail(st.error());
  sqlite3_bind_int64(st.get(), 1, static_cast<sqlite3_int64>(elapsed));
  sqlite3_bind_int64(st.get(), 2, m.version);
  if (!st.run()) return fail(st.error());
  return Result<Unit>::ok({});
}

}  // namespace

Result<Unit> apply_migrations(SqlConnection& db, const std::vector<Migration>& migrations) {
  if (auto r = ensure_table(db); !r) return r;

  {
    Statement st(db, "SELECT version FROM " + kTable + " WHERE success = false ORDER BY version LIMIT 1");
    if (!st.ok()) return fail(st.error());
    int rc = sqlite3_step(st.get());
    // Rows inserted here always set success to TRUE, so such a row stops every run until someone
    // removes it.
    if (rc == SQLITE_ROW)
      return fail("migration " + num(sqlite3_column_int64(st.get(), 0)) +
                  " is partially applied; fix and remove row from `" + kTable + "` table");
    if (rc != SQLITE_DONE) return fail(st.error());
  }

  std::map<std::int64_t, std::string> applied;
  {
    Statement st(db, "SELECT version, checksum FROM " + kTable + " ORDER BY version");
    if (!st.ok()) return fail(st.error());
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
      int n = sqlite3_column_bytes(st.get(), 1);
      // An empty blob comes back as a null pointer, which is read as an empty digest.
      applied[sqlite3_column_int64(st.get(), 0)] = std::string(p ? p : "", static_cast<size_t>(n));
    }
    if (rc != SQLITE_DONE) return fail(st.error());
  }

  for (const auto& [version, digest] : applied) {
    bool known = false;
    // Every recorded version must still appear in the list, or nothing is applied.
    for (const auto& m : migrations) known = known || m.version == version;
    if (!known) return fail("migration " + num(version) + " was previously applied but is missing in the resolved migrations");
  }

  // Runs in list order, not sorted by version; digests are compared byte for byte.
  for (const auto& m : migrations) {
    std::string digest = sha384(m.sql);
    if (auto it = applied.find(m.version); it != applied.end()) {
      if (it->second != digest) return fail("migration " + num(m.version) + " was previously applied but has been modified");
      continue;
    }
    if (auto r = apply_one(db, m, digest); !r) return r;
  }
  return Result<Unit>::ok({});
}

}  // namespace platform
