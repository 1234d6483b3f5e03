// Opening databases: connection strings, the configuration folder, pending
// migrations taken once per run, and the registry of open databases.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/facilities/sql/sql_connection.hpp"
#include "platform/facilities/sql/sql_facility.hpp"
#include "support/sql_raw_db.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

using namespace sqlstore_test;
using platform::Migration;

// Migrations are keyed to this exact string in start(), so only a load of this spelling applies
// them.
const std::string kUrl = "sqlite:test.db";

// Two migrations, versions 1 and 2, so a count of 2 in _schema_migrations means both were applied
// once.
std::vector<Migration> fixture() {
  // No IF NOT EXISTS: applying a migration twice would fail.
  return {{1, "create a", "CREATE TABLE a (x TEXT)"}, {2, "create b", "CREATE TABLE b (y INTEGER)"}};
}

// Each test gets fresh temporary XDG folders, so the configuration folder starts absent and files
// from one test never reach another.
class SqlOpening : public ::testing::Test {
 protected:
  // The facility's only migration list is keyed to kUrl; it defaults to fixture(), and a test
  // passes another list to act as a later start with different migrations.
  std::unique_ptr<platform::SqlFacility> start(std::vector<Migration> migrations = fixture()) {
    auto sql = std::make_unique<platform::SqlFacility>(
        std::map<std::string, std::vector<Migration>>{{kUrl, std::move(migrations)}});
    sql->init(host_);
    return sql;
  }
  // The empty values array is always sent because select requires the key; the payload is either
  // JSON rows or the error text.
  Answer select(platform::SqlFacility& sql, const std::string& url, const std::string& query) {
    return call(sql, "select", {{"db", url}, {"query", query}, {"values", Json::array()}});
  }
  // sqlite:test.db resolves to test.db inside the configuration folder; RawDb opens that path
  // directly to inspect what the facility wrote.
  std::filesystem::path file() const { return xdg_.config_dir() / "test.db"; }

  TempXdg xdg_;
  FacilityTestHost host_;
};

TEST_F(SqlOpening, ConnectionStringsThatAreNotSqliteAreRefused) {
  auto sql = start();
  // Only the exact lowercase sqlite: prefix is accepted: a bare name, another scheme, uppercase
  // and the empty string all fail, and the refusal echoes the url unchanged.
  for (std::string url : {"test.db", "postgres:test.db", "SQLITE:test.db", ""}) {
    Answer a = call(*sql, "load", {{"db", url}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.payload, "invalid connection url: " + url);
  }
  // A refused url is rejected before the configuration folder is created.
  EXPECT_FALSE(std::filesystem::exists(xdg_.config_dir()));
}

// Every file below the test's root: a refused name must leave none anywhere.
std::vector<std::filesystem::path> files_below(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) found.push_back(entry.path());
  return found;
}

TEST_F(SqlOpening, NamesOutsideTheConfigurationFolderAreRefusedAndNothingIsWritten) {
  auto sql = start();
  // Every path before the attempts, compared at the end, so a refused name shows it created no
  // file or folder anywhere under the root.
  const auto before = files_below(xdg_.root());
  const std::string absolute = (xdg_.root() / "outside.db").string();
  // The explicit length 13 keeps the embedded NUL and the b.db after it; built from the literal
  // alone, the string would stop at sqlite:a.
  const std::string with_nul("sqlite:a\0b.db", 13);
  const std::pair<std::string, std::string> cases[] = {
      {"sqlite:" + absolute, "invalid database name: the file name is an absolute path: " + absolute},
      {"sqlite:../../outside.db", "invalid database name: the file name leaves its folder: ../../outside.db"},
      {"sqlite:notes/../../outside.db", "invalid database name: the file name leaves its folder: notes/../../outside.db"},
      {"sqlite:..", "invalid database name: the file name leaves its folder: .."},
      {with_nul, "invalid database name: the file name contains a NUL character"},
  };
  for (const auto& [url, refusal] : cases) {
    Answer a = call(*sql, "load", {{"db", url}});
    EXPECT_FALSE(a.ok) << url;
    EXPECT_EQ(a.payload, refusal);
    // A refused load registers nothing, so the same url then reports not loaded.
    EXPECT_EQ(select(*sql, url, "SELECT 1").payload, "database " + url + " not loaded");
  }
  EXPECT_EQ(files_below(xdg_.root()), before);
  EXPECT_FALSE(std::filesystem::exists(xdg_.config_dir()));
  // Names that only look like climbing stay inside.
  ASSERT_TRUE(call(*sql, "load", {{"db", "sqlite:..notes.db"}}).ok);
  // The leading dots belong to the file name, not a path step, so the file sits directly in the
  // configuration folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(xdg_.config_dir() / "..notes.db"));
}

TEST_F(SqlOpening, StatementsWithoutAnOpenDatabaseAreRefused) {
  auto sql = start();
  EXPECT_EQ(select(*sql, kUrl, "SELECT 1").payload, "database sqlite:test.db not loaded");
  EXPECT_EQ(call(*sql, "close", {{"db", kUrl}}).payload, "database sqlite:test.db not loaded");
  // Argument parsing runs before the database lookup: a missing values key is reported even though
  // nothing is loaded.
  EXPECT_EQ(call(*sql, "execute", {{"db", kUrl}, {"query", "SELECT 1"}}).payload,
            "invalid args `values` for command `execute`: command execute missing required key values");
  EXPECT_EQ(call(*sql, "load", {{"db", 5}}).payload,
            "invalid args `db` for command `load`: invalid type: integer `5`, expected a string");
}

TEST_F(SqlOpening, SecondOpeningInARunReplacesThePoolWithoutMigrating) {
  auto sql = start();
  ASSERT_TRUE(call(*sql, "load", {{"db", kUrl}}).ok);
  ASSERT_TRUE(call(*sql, "execute", {{"db", kUrl}, {"query", "INSERT INTO a VALUES ('one')"}, {"values", Json::array()}}).ok);
  // Loading the same url again answers with the url itself as JSON; the earlier row survives and
  // the migration table still holds 2 rows, so nothing was re-run.
  Answer again = call(*sql, "load", {{"db", kUrl}});
  ASSERT_TRUE(again.ok) << again.payload;
  EXPECT_EQ(again.json(), kUrl);
  EXPECT_EQ(select(*sql, kUrl, "SELECT x FROM a").payload, R"([{"x":"one"}])");
  EXPECT_EQ(RawDb(file()).scalar("SELECT count(*) FROM _schema_migrations"), "2");
  // on_exit drops the registration, so afterwards the url reports not loaded.
  sql->on_exit();
  EXPECT_EQ(select(*sql, kUrl, "SELECT 1").payload, "database sqlite:test.db not loaded");
}

TEST_F(SqlOpening, AnotherSpellingOfTheSameFileGetsNoMigrations) {
  auto sql = start();
  // sqlite:./test.db names the same file, but migrations are keyed by the exact string, so this
  // load leaves it with no tables at all.
  ASSERT_TRUE(call(*sql, "load", {{"db", "sqlite:./test.db"}}).ok);
  EXPECT_EQ(RawDb(file()).scalar("SELECT count(*) FROM sqlite_master"), "0");
  // The keyed spelling then applies both migrations to that same file.
  ASSERT_TRUE(call(*sql, "load", {{"db", kUrl}}).ok);
  EXPECT_EQ(RawDb(file()).scalar("SELECT count(*) FROM _schema_migrations"), "2");
  sql->on_exit();
}

TEST_F(SqlOpening, ConcurrentOpeningsApplyTheMigrationsOnce) {
  auto sql = start();
  std::vector<std::future<Answer>> answers;
  // Eight loads are in flight at once; all must answer ok while versions 1,2 appear once each, so
  // the migrations are taken by one opening only.
  for (int i = 0; i < 8; ++i) answers.push_back(start_call(*sql, "load", {{"db", kUrl}}));
  for (auto& f : answers) {
    ASSERT_EQ(f.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    Answer a = f.get();
    EXPECT_TRUE(a.ok) << a.payload;
  }
  RawDb db(file());
  EXPECT_EQ(db.scalar("SELECT group_concat(version) FROM _schema_migrations"), "1,2");
  // Opening switches the file to write-ahead logging, a mode stored in the file and so seen by a
  // fresh connection.
  EXPECT_EQ(db.scalar("PRAGMA journal_mode"), "wal");
  sql->on_exit();
}

TEST_F(SqlOpening, AFileThatIsNoDatabaseFailsAndLeavesTheMigrationsPending) {
  std::filesystem::create_directories(xdg_.config_dir());
  { std::ofstream(file()) << "this is certainly not a database file, only some text long enough"; }
  auto sql = start();
  Answer a = call(*sql, "load", {{"db", kUrl}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, "error returned from database: (code: 26) file is not a database");
  // The failed open left the migrations pending, so once the bad file is gone the next load
  // creates a fresh one and applies both.
  std::filesystem::remove(file());
  Answer b = call(*sql, "load", {{"db", kUrl}});
  ASSERT_TRUE(b.ok) << b.payload;
  EXPECT_EQ(RawDb(file()).scalar("SELECT count(*) FROM _schema_migrations"), "2");
  sql->on_exit();
}

// Each case: what the earlier run left, the list of the new start, the answer of its first opening.
struct Check {
  const char* name;
  // The migration list of the new start; in the modified text case it differs from fixture() only
  // by a doubled space in migration 2, which is enough to count as modified.
  std::vector<Migration> later;
  const char* before;  // SQL run on the migrated file before the new start
  // The exact refusal the new start's first load must return.
  const char* error;
};

TEST_F(SqlOpening, RecordedMigrationsAreCheckedOnEveryLaterStart) {
  const Check cases[] = {
      {"modified text", {{1, "create a", "CREATE TABLE a (x TEXT)"}, {2, "create b", "CREATE TABLE b (y  INTEGER)"}}, "",
       "migration 2 was previously applied but has been modified"},
      {"unknown version", fixture(), "INSERT INTO _schema_migrations VALUES (7, 'later', CURRENT_TIMESTAMP, 1, x'00', 1)",
       "migration 7 was previously applied but is missing in the resolved migrations"},
      {"partially applied", fixture(), "UPDATE _schema_migrations SET success = 0 WHERE version = 2",
       "migration 2 is partially applied; fix and remove row from `_schema_migrations` table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so the first start applies fixture() to a fresh file.
    std::filesystem::remove_all(xdg_.config_dir());
    {
      auto first = start();
      ASSERT_TRUE(call(*first, "load", {{"db", kUrl}}).ok);
      // The earlier run is shut down inside its own block before the file is altered and the new
      // start begins.
      first->on_exit();
    }
    ASSERT_EQ(RawDb(file()).exec(c.before), "");
    auto later = start(c.later);
    Answer a = call(*later, "load", {{"db", kUrl}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.payload, c.error);
    // A failed check leaves the database unregistered.
    EXPECT_EQ(select(*later, kUrl, "SELECT 1").payload, "database sqlite:test.db not loaded");
    // Taken even though they failed: the next opening of the run registers without checking.
    Answer b = call(*later, "load", {{"db", kUrl}});
    EXPECT_TRUE(b.ok) << b.payload;
    later->on_exit();
  }
}

TEST_F(SqlOpening, AFailingMigrationLeavesNoTraceAndKeepsTheEarlierOnes) {
  // Migration 2 creates table c and then fails on a missing table; the whole of it must roll back,
  // so c disappears too, while 1 stays applied and 3 is never run.
  auto sql = start({{1, "create a", "CREATE TABLE a (x TEXT)"},
                    {2, "bad", "CREATE TABLE c (z TEXT); INSERT INTO nowhere VALUES (1)"},
                    {3, "create d", "CREATE TABLE d (w TEXT)"}});
  Answer a = call(*sql, "load", {{"db", kUrl}});
  EXPECT_EQ(a.payload, "while executing migration 2: error returned from database: (code: 1) no such table: nowhere");
  RawDb db(file());
  // Tables are listed sorted by name, so the expected string is exactly the tracking table and a,
  // with no c and no d.
  EXPECT_EQ(db.scalar("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)"),
            "_schema_migrations,a");
  EXPECT_EQ(db.scalar("SELECT group_concat(version) FROM _schema_migrations"), "1");
}

TEST_F(SqlOpening, TheReplacedPoolFinishesItsWorkFirst) {
  auto sql = start();
  ASSERT_TRUE(call(*sql, "load", {{"db", kUrl}}).ok);
  RawDb locker(file());
  // The write lock held here keeps the queued insert below waiting inside the old pool.
  ASSERT_EQ(locker.exec("BEGIN IMMEDIATE; INSERT INTO a VALUES ('locker')"), "");
  auto pending = start_call(*sql, "execute", {{"db", kUrl}, {"query", "INSERT INTO a VALUES ('queued')"}, {"values", Json::array()}});
  // A 3 s limit on this call, below the 5 s busy wait, so a load that waited for the old pool to
  // drain would fail here.
  Answer again = call(*sql, "load", {{"db", kUrl}}, std::chrono::seconds(3));
  EXPECT_TRUE(again.ok) << again.payload;  // not held up by the old pool's work
  ASSERT_EQ(locker.exec("COMMIT"), "");
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  Answer done = pending.get();
  EXPECT_TRUE(done.ok) << done.payload;
  // Both rows exist after the commit: the old pool's queued insert finished after its pool was
  // replaced rather than being dropped.
  EXPECT_EQ(select(*sql, kUrl, "SELECT x FROM a ORDER BY x").payload, R"([{"x":"locker"},{"x":"queued"}])");
  sql->on_exit();
}

// A reopening (another store opening the same address) answers as the replaced pool would
// have: a page's tag keeps naming its rows while nothing changed, and only then.
struct Reopening {
  const char* what;
  std::function<void(platform::SqlFacility& sql, RawDb& other)> before;  // before the reopening
  std::function<void(platform::SqlFacility& sql, RawDb& other)> after;   // after it
  const char* rows;  // the rows the kept tag gets again, or "" when it still names them
};

TEST_F(SqlOpening, AReopeningKeepsTheAnswersThatStillHold) {
  const std::string query = "SELECT x FROM a ORDER BY x";
  auto nothing = [](platform::SqlFacility&, RawDb&) {};
  // Builds a step that writes one row through the raw connection, outside the facility.
  auto insert = [](const char* x) {
    return [x](platform::SqlFacility&, RawDb& other) { ASSERT_EQ(other.exec(std::string("INSERT INTO a VALUES ('") + x + "')"), ""); };
  };
  const Reopening cases[] = {
      {"nothing changes", nothing, nothing, ""},
      {"another connection inserts before", insert("before"), nothing, R"([{"x":"before"},{"x":"one"}])"},
      {"another connection inserts after", nothing, insert("later"), R"([{"x":"later"},{"x":"one"}])"},
      {"the replaced pool writes last",
       [](platform::SqlFacility& sql, RawDb&) {
         // Queues a write on the pool that the reopening then replaces; the row must still land,
         // and the kept tag must not survive it.
         start_call(sql, "execute", {{"db", kUrl}, {"query", "INSERT INTO a VALUES ('queued')"}, {"values", Json::array()}});
       },
       nothing, R"([{"x":"one"},{"x":"queued"}])"},
      // Rows another connection cannot see yet: the new pool reads what the file holds.
      {"inside an open transaction",
       [&query](platform::SqlFacility& sql, RawDb&) {
         ASSERT_TRUE(call(sql, "execute", {{"db", kUrl}, {"query", "BEGIN; INSERT INTO a VALUES ('uncommitted')"}, {"values", Json::array()}}).ok);
         // This select runs inside the still-open transaction; after the reopening the earlier tag
         // is not kept even though the file still holds only the row one.
         ASSERT_TRUE(call(sql, "select", {{"db", kUrl}, {"query", query}, {"values", Json::array()}, {"keptTag", ""}}).ok);
       },
       nothing, R"([{"x":"one"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(xdg_.config_dir());
    auto sql = start();
    ASSERT_TRUE(call(*sql, "load", {{"db", kUrl}}).ok);
    ASSERT_TRUE(call(*sql, "execute", {{"db", kUrl}, {"query", "INSERT INTO a VALUES ('one')"}, {"values", Json::array()}}).ok);
    // An empty tag asks for a fresh answer, and a kept tag asks whether it still names the rows;
    // on failure an empty object lets the checks below fail without leaving the loop.
    auto kept = [&](const std::string& tag) {
      Answer a = call(*sql, "select", {{"db", kUrl}, {"query", query}, {"values", Json::array()}, {"keptTag", tag}});
      EXPECT_TRUE(a.ok) << a.payload;
      return a.ok ? a.json() : Json::object();
    };
    Json first = kept("");
    ASSERT_EQ(first["rows"].dump(), R"([{"x":"one"}])");
    // The tag of the first answer stands for the rows [one]; it is offered again after the
    // reopening.
    std::string tag = first["tag"];
    RawDb other(file());
    c.before(*sql, other);
    // The reopening under test: the same url loaded again, replacing the pool.
    ASSERT_TRUE(call(*sql, "load", {{"db", kUrl}}).ok);
    c.after(*sql, other);
    Json again = kept(tag);
    // An empty rows string marks the case where the tag still holds: the answer is then the tag
    // alone, with no rows.
    if (*c.rows == '\0') {
      EXPECT_EQ(again.dump(), Json({{"tag", tag}}).dump());
      // A new answer never takes a tag the page may still hold.
      Json other_rows = call(*sql, "select", {{"db", kUrl}, {"query", "SELECT count(*) AS n FROM a"}, {"values", Json::array()}, {"keptTag", ""}}).json();
      EXPECT_NE(other_rows["tag"], tag);
    } else {
      EXPECT_EQ(again["rows"].dump(), c.rows);
      // When the rows changed, the fresh answer carries both the rows and a new tag.
      EXPECT_NE(again["tag"], tag);
    }
    sql->on_exit();
  }
}

// A sync tool or a restore puts another file at the address while the program runs: the next
// opening starts with nothing of the replaced file's, and a file made anew gets its tables.
TEST_F(SqlOpening, AReopeningOfAnotherFileKeepsNothing) {
  const std::string query = "SELECT x FROM a ORDER BY x";
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "renamed over");
    std::filesystem::remove_all(xdg_.config_dir());
    auto sql = start();
    ASSERT_TRUE(call(*sql, "load", {{"db", kUrl}}).ok);
    ASSERT_TRUE(call(*sql, "execute", {{"db", kUrl}, {"query", "INSERT INTO a VALUES ('old')"}, {"values", Json::array()}}).ok);
    auto kept = [&](const std::string& tag) {
      Answer a = call(*sql, "select", {{"db", kUrl}, {"query", query}, {"values", Json::array()}, {"keptTag", tag}});
      EXPECT_TRUE(a.ok) << a.payload;
      return a.ok ? a.json() : Json::object();
    };
    Json first = kept("");
    ASSERT_EQ(first["rows"].dump(), R"([{"x":"old"}])");
    std::string tag = first["tag"];
    if (deleted) {
      std::filesystem::remove(file());
    } else {
      // A copy made by another program: the same migrations, other rows.
      auto other = xdg_.config_dir() / "other.db";
      // VACUUM INTO writes a copy with the same tables and migration records; the rows are then
      // swapped and the rename puts it at the address in one step.
      ASSERT_EQ(RawDb(file()).exec("VACUUM INTO '" + other.string() + "'"), "");
      ASSERT_EQ(RawDb(other).exec("DELETE FROM a; INSERT INTO a VALUES ('new')"), "");
      std::filesystem::rename(other, file());
    }
    ASSERT_TRUE(call(*sql, "load", {{"db", kUrl}}).ok);
    Json again = kept(tag);
    // A deleted file is made anew by the load, so table a exists but is empty; a renamed copy
    // shows only its own row.
    EXPECT_EQ(again["rows"].dump(), deleted ? "[]" : R"([{"x":"new"}])");
    EXPECT_NE(again["tag"], tag);
    Answer write = call(*sql, "execute", {{"db", kUrl}, {"query", "INSERT INTO a VALUES ('written')"}, {"values", Json::array()}});
    EXPECT_TRUE(write.ok) << write.payload;
    sql->on_exit();
    RawDb db(file());
    // After on_exit the file holds what the replacing file had plus the later write: old never
    // comes back.
    EXPECT_EQ(db.scalar("SELECT group_concat(x) FROM (SELECT x FROM a ORDER BY x)"), deleted ? "written" : "new,written");
    if (deleted) {
      // Only a file made anew needed migrations, and the load applied both to it.
      EXPECT_EQ(db.scalar("SELECT group_concat(version) FROM _schema_migrations"), "1,2");
    }
  }
}

}  // namespace
