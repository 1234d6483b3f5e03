// A select asked again answers what the file holds now, whoever changed it and how.
#include <gtest/gtest.h>

#include <functional>

#include "platform/facilities/sql/answer_cache.hpp"
#include "platform/facilities/sql/sql_connection.hpp"
#include "support/sql_raw_db.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

using platform::Json;
using platform::SqlConnection;
using sqlstore_test::RawDb;
using sqlstore_test::TempXdg;

// Runs a select without parameters and returns its JSON text, or "" after recording the failure;
// the result holds the text behind a pointer, hence the dereference.
std::string select(SqlConnection& conn, const std::string& query) {
  auto r = conn.select(query, Json::array());
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? *r.value() : "";
}

// A fresh database file in a temporary home holding table t with the one row x = 1.
struct OneRowTable {
  TempXdg xdg;
  std::filesystem::path file;
  std::unique_ptr<SqlConnection> opened;
  // The file lives in the temporary config folder; conn() may only be used once opened is set,
  // which each test asserts first.
  explicit OneRowTable(const char* name) : file(xdg.config_dir() / name) {
    std::filesystem::create_directories(xdg.config_dir());
    auto r = SqlConnection::open(file);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    if (!r) return;
    opened = std::move(r).value();
    EXPECT_TRUE(opened->execute("CREATE TABLE t (x); INSERT INTO t VALUES (1)", Json::array()));
  }
  SqlConnection& conn() { return *opened; }
};

struct Change {
  const char* what;
  // apply receives the connection under test and a second raw connection to the same file.
  std::function<void(SqlConnection& own, RawDb& other)> apply;
  const char* expected;
};

TEST(SqlAnswers, ASelectAskedAgainSeesEveryKindOfChange) {
  // Changes come from another connection, from this one, through the raw sqlite3 handle that
  // SqlConnection does not see, and from a select carrying a second, writing statement.
  const std::vector<Change> changes = {
      {"another connection inserts", [](SqlConnection&, RawDb& o) { ASSERT_EQ(o.exec("INSERT INTO t VALUES (2)"), ""); },
       R"([{"x":1},{"x":2}])"},
      {"another connection adds a column",
       [](SqlConnection&, RawDb& o) { ASSERT_EQ(o.exec("ALTER TABLE t ADD COLUMN y DEFAULT 7"), ""); },
       R"([{"x":1,"y":7}])"},
      {"this connection inserts",
       [](SqlConnection& c, RawDb&) { ASSERT_TRUE(c.execute("INSERT INTO t VALUES (3)", Json::array())); },
       R"([{"x":1},{"x":3}])"},
      {"this connection's handle changes the schema directly",
       [](SqlConnection& c, RawDb&) {
         ASSERT_EQ(sqlite3_exec(c.handle(), "ALTER TABLE t ADD COLUMN z DEFAULT 'a'", nullptr, nullptr, nullptr),
                   SQLITE_OK);
       },
       R"([{"x":1,"z":"a"}])"},
      {"this connection's handle writes directly",
       [](SqlConnection& c, RawDb&) {
         ASSERT_EQ(sqlite3_exec(c.handle(), "UPDATE t SET x = 5", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       R"([{"x":5}])"},
      {"a select that also writes",
       [](SqlConnection& c, RawDb&) { ASSERT_TRUE(c.select("SELECT 1; DELETE FROM t", Json::array())); }, "[]"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    // A fresh file for each change, so no rows or columns carry over from the previous change.
    OneRowTable db("answers.db");
    ASSERT_TRUE(db.opened);
    auto& own = db.conn();
    RawDb other(db.file);
    const std::string query = "SELECT * FROM t ORDER BY x";
    EXPECT_EQ(select(own, query), R"([{"x":1}])");
    // Asked twice before the change, so any answer the connection keeps has had its chance to be
    // stored and reused.
    EXPECT_EQ(select(own, query), R"([{"x":1}])");
    change.apply(own, other);
    // For the select that also writes, every statement ran, so the DELETE left t empty and the
    // answer is "[]".
    EXPECT_EQ(select(own, query), change.expected);
  }
}

TEST(SqlAnswers, ATagNamesAnAnswerUntilTheRowsChange) {
  OneRowTable db("tags.db");
  ASSERT_TRUE(db.opened);
  auto& conn = db.conn();
  const std::string query = "SELECT x FROM t";
  // Tag 0 asks for the rows unconditionally; the answer carries the text and a nonzero tag naming
  // it.
  auto first = conn.select_since(query, Json::array(), 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first.value().text, R"([{"x":1}])");
  ASSERT_NE(first.value().tag, 0u);
  // Handing the tag back with the same query and parameters gets "unchanged" and a null text
  // instead of the rows.
  auto again = conn.select_since(query, Json::array(), first.value().tag);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again.value().unchanged);
  EXPECT_EQ(again.value().text, nullptr);
  // Another tag, or other parameters, get the rows.
  EXPECT_FALSE(conn.select_since(query, Json::array(), first.value().tag + 1).value().unchanged);
  EXPECT_FALSE(conn.select_since(query, Json::array({1}), first.value().tag).value().unchanged);

  RawDb other(db.file);
  ASSERT_EQ(other.exec("INSERT INTO t VALUES (2)"), "");
  auto changed = conn.select_since(query, Json::array(), first.value().tag);
  ASSERT_TRUE(changed);
  EXPECT_FALSE(changed.value().unchanged);
  EXPECT_EQ(*changed.value().text, R"([{"x":1},{"x":2}])");
  // Changed rows get a new tag, so a caller holding the old one is sent them again.
  EXPECT_NE(changed.value().tag, first.value().tag);
}

TEST(SqlAnswers, FirstAnswersOffAFileOfMegabytesAreWholeWhateverTheirLength) {
  OneRowTable db("large.db");
  ASSERT_TRUE(db.opened);
  auto& conn = db.conn();
  // 6000 rows each carrying a 700-character string of 'w' make 4,200,000 bytes of text, just over
  // the 4 MiB (4194304 bytes) asserted below.
  ASSERT_TRUE(conn.execute("CREATE TABLE big (i, s); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 6000) INSERT INTO big SELECT i, printf('%.700c', 'w') FROM n",
                           Json::array()));
  std::error_code no_wal;
  // Recent writes may still sit in the write-ahead log, so its size is added when that file
  // exists; the error_code overload keeps a missing log from throwing.
  const auto wal = std::filesystem::file_size(db.file.string() + "-wal", no_wal);
  ASSERT_GT(std::filesystem::file_size(db.file) + (no_wal ? 0 : wal), 4u << 20);
  // Each on a connection of its own, so no earlier answer tells how long it will be.
  for (const char* query : {"SELECT count(*) AS n FROM big", "SELECT i, s FROM big ORDER BY i"}) {
    SCOPED_TRACE(query);
    auto opened = SqlConnection::open(db.file);
    ASSERT_TRUE(opened);
    Json rows = Json::parse(select(*opened.value(), query));
    // The count query gives one row; the other must give all 6000 rows, with the last one whole.
    if (rows.size() == 1) {
      EXPECT_EQ(rows[0]["n"], 6000);
      continue;
    }
    ASSERT_EQ(rows.size(), 6000u);
    EXPECT_EQ(rows[5999]["i"], 6000);
    EXPECT_EQ(rows[5999]["s"], std::string(700, 'w'));
  }
}

TEST(SqlAnswers, AnswersThatDependOnMoreThanTheRowsAreReadAfresh) {
  TempXdg xdg;
  std::filesystem::create_directories(xdg.config_dir());
  auto opened = SqlConnection::open(xdg.config_dir() / "fresh.db");
  ASSERT_TRUE(opened);
  auto& conn = *opened.value();
  const std::string query = "SELECT randomblob(16) AS r";
  // randomblob gives new bytes on each run, so a reused answer would make the two texts equal.
  EXPECT_NE(select(conn, query), select(conn, query));

  struct Case {
    const char* query;
    bool kept;
  };
  for (const Case& c : std::vector<Case>{{"SELECT * FROM notes ORDER BY created_at DESC", true},
                                         {"  with n AS (SELECT 1) SELECT * FROM n", true},
                                         {"SELECT datetime('now')", false},
                                         {"select CURRENT_TIMESTAMP", false},
                                         {"SELECT last_insert_rowid()", false},
                                         {"PRAGMA table_info(notes)", false},
                                         {"INSERT INTO t VALUES (1) RETURNING *", false}})
    EXPECT_EQ(platform::AnswerCache::may_keep(c.query), c.kept) << c.query;
}

}  // namespace
