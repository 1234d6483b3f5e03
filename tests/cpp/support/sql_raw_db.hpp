#pragma once
// A plain SQLite connection for tests to look into (or lock) a database file.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sqlstore_test {

class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& file);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs SQL; answers the error message or "" on success.
  std::string exec(const std::string& sql);
  // Every row of a query, each column as text (blobs as lowercase hex), null as nothing.
  std::vector<std::vector<std::optional<std::string>>> rows(const std::string& sql);
  std::string scalar(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace sqlstore_test
