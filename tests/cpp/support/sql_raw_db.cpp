/*
 * RawDb opens its own SQLite connection so tests can look into, or lock, a file the facility uses.
 * exec answers the error text. rows steps a statement to its end, turning each column into text.
 * scalar takes the first column of the first row.
 */
#include "sql_raw_db.hpp"

#include <cstdio>

namespace sqlstore_test {

RawDb::RawDb(const std::filesystem::path& file) {
  sqlite3_open(file.c_str(), &db_);
  // The facility may still be closing a replaced connection (its checkpoint holds a lock): wait, do not read nothing.
  sqlite3_busy_timeout(db_, 20000);
}
RawDb::~RawDb() { sqlite3_close_v2(db_); }

std::string RawDb::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return "";
  std::string error = message ? message : "error";
  sqlite3_free(message);
  return error;
}

std::vector<std::vector<std::optional<std::string>>> RawDb::rows(const std::string& sql) {
  std::vector<std::vector<std::optional<std::string>>> out;
  sqlite3_stmt* stmt = nullptr;
  // A query that fails to prepare answers no rows, the same as an empty result.
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return out;
  // Stepping stops at the first result that is not a row, so an error partway through just
  // shortens the output.
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::optional<std::string>> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      int type = sqlite3_column_type(stmt, i);
      if (type == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else if (type == SQLITE_BLOB) {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
        std::string hex;
        char buf[3];
        for (int k = 0; k < sqlite3_column_bytes(stmt, i); ++k) {
          // Each byte becomes two lowercase hex digits, so 0x0A and 0xFF give "0aff". The
          // three-byte buffer holds both digits and the terminator.
          std::snprintf(buf, sizeof buf, "%02x", p[k]);
          hex += buf;
        }
        row.emplace_back(hex);
      } else {
        // Integers and reals come back as SQLite's own text for them.
        row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
      }
    }
    out.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return out;
}

std::string RawDb::scalar(const std::string& sql) {
  auto r = rows(sql);
  // No row, no column and a null all answer "", so these cannot be told from empty text.
  if (r.empty() || r[0].empty() || !r[0][0]) return "";
  return *r[0][0];
}

}  // namespace sqlstore_test
