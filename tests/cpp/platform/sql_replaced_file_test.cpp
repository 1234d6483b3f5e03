// Another program puts another file at an open database's path while the program runs, as a
// sync tool or a backup restore does: renamed over (with or without a log of its own), deleted,
// a link retargeted. No reopening is asked for: the next statement runs on the file there now,
// and nothing of the replaced file's reaches the new one.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/facilities/sql/file_identity.hpp"
#include "platform/facilities/sql/sql_connection.hpp"
#include "platform/facilities/sql/sql_facility.hpp"
#include "platform/facilities/sql/sql_pool.hpp"
#include "support/sql_raw_db.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

namespace fs = std::filesystem;
using namespace sqlstore_test;
using platform::Migration;

const std::string kUrl = "sqlite:test.db";
const std::string kRows = "SELECT group_concat(x) FROM (SELECT x FROM a ORDER BY x)";

std::vector<Migration> fixture() {
  // No IF NOT EXISTS: applying a migration twice would fail.
  return {{1, "create a", "CREATE TABLE a (x TEXT)"}, {2, "create b", "CREATE TABLE b (y INTEGER)"}};
}

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void wait_until(const std::function<bool()>& condition, const char* what) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "gave up waiting for " << what;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class SqlReplacedFile : public ::testing::Test {
 public:
  void SetUp() override {
    sql_ = std::make_unique<platform::SqlFacility>(std::map<std::string, std::vector<Migration>>{{kUrl, fixture()}});
    sql_->init(host_);
    ASSERT_TRUE(call(*sql_, "load", {{"db", kUrl}}).ok);
    // Another program reading since before the write keeps the program from writing its log back
    // and emptying it, so the old file's row lives in its log when the file is replaced.
    reader_ = std::make_unique<RawDb>(file());
    ASSERT_EQ(reader_->exec("BEGIN; SELECT count(*) FROM a"), "");
    ASSERT_TRUE(execute("INSERT INTO a VALUES ('old')").ok);
    ASSERT_GT(fs::file_size(fs::canonical(file()).string() + "-wal"), 0u);
  }
  void TearDown() override {
    if (sql_) sql_->on_exit();
    reader_.reset();
  }

  Answer execute(const std::string& query) {
    return call(*sql_, "execute", {{"db", kUrl}, {"query", query}, {"values", Json::array()}});
  }
  Answer select(const std::string& query) {
    return call(*sql_, "select", {{"db", kUrl}, {"query", query}, {"values", Json::array()}});
  }
  // The rows of table a as the program reads them.
  std::string shown() {
    Answer a = select("SELECT x FROM a ORDER BY x");
    return a.ok ? a.payload : "error: " + a.payload;
  }
  fs::path file() const { return xdg_.config_dir() / "test.db"; }
  fs::path wal() const { return fs::path(file().string() + "-wal"); }
  fs::path shm() const { return fs::path(file().string() + "-shm"); }

  // A copy of the open database (migrations recorded, no log) whose table a holds `rows`.
  fs::path copy_holding(const std::string& name, const std::string& rows) {
    fs::path copy = xdg_.config_dir() / name;
    fs::remove(copy);
    EXPECT_EQ(RawDb(file()).exec("VACUUM INTO '" + copy.string() + "'"), "");
    EXPECT_EQ(RawDb(copy).exec("DELETE FROM a; INSERT INTO a VALUES " + rows), "");
    return copy;
  }

  TempXdg xdg_;
  FacilityTestHost host_;
  std::unique_ptr<platform::SqlFacility> sql_;
  std::unique_ptr<RawDb> reader_;
};

struct Replacement {
  const char* what;
  std::function<void(SqlReplacedFile&)> replace;
  const char* rows;  // table a in the file at the path afterwards, before the program's own write
};

TEST_F(SqlReplacedFile, TheNextStatementRunsOnTheFileThereNowAndItsWritesLandThere) {
  const Replacement cases[] = {
      {"renamed over without a log",
       [](SqlReplacedFile& t) { fs::rename(t.copy_holding("new.db", "('new')"), t.file()); }, "new"},
      {"renamed over with its own log and index",
       [](SqlReplacedFile& t) {
         // Its rows live only in its log, which comes along with it.
         fs::path staged = t.copy_holding("staged.db", "('new')");
         RawDb writer(staged);
         ASSERT_EQ(writer.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; INSERT INTO a VALUES ('in its log')"), "");
         for (const char* part : {"", "-wal", "-shm"}) {
           fs::copy_file(staged.string() + part, t.file().string() + ".incoming" + part);
         }
         for (const char* part : {"-wal", "-shm", ""}) fs::rename(t.file().string() + ".incoming" + part, t.file().string() + part);
       },
       "in its log,new"},
      {"deleted", [](SqlReplacedFile& t) { fs::remove(t.file()); }, ""},
      {"deleted with its log and index",
       [](SqlReplacedFile& t) {
         for (const auto& f : {t.file(), t.wal(), t.shm()}) fs::remove(f);
       },
       ""},
      {"an older file, without the second migration",
       [](SqlReplacedFile& t) {
         fs::path older = t.copy_holding("older.db", "('restored')");
         ASSERT_EQ(RawDb(older).exec("DROP TABLE b; DELETE FROM _schema_migrations WHERE version = 2"), "");
         fs::rename(older, t.file());
       },
       "restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fs::remove_all(xdg_.config_dir());
    SetUp();
    c.replace(*this);
    Answer write = execute("INSERT INTO a VALUES ('written')");
    ASSERT_TRUE(write.ok) << write.payload;
    std::string expected = *c.rows ? std::string(c.rows) + ",written" : "written";
    EXPECT_EQ(RawDb(file()).scalar(kRows), expected);
    EXPECT_EQ(select("SELECT count(*) AS n FROM b").payload, R"([{"n":0}])");
    sql_->on_exit();
    sql_.reset();
    // After the program's close too: its close wrote nothing of the old file's into the new one.
    RawDb after(file());
    EXPECT_EQ(after.scalar(kRows), expected);
    EXPECT_EQ(after.scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(after.scalar("SELECT group_concat(version) FROM _schema_migrations"), "1,2");
  }
}

TEST_F(SqlReplacedFile, WhileIdleNoLogOfTheReplacedFileStaysAtThePath) {
  auto old_log = platform::file_identity(wal());
  auto old_index = platform::file_identity(shm());
  ASSERT_TRUE(old_log && old_index);
  fs::rename(copy_holding("new.db", "('new')"), file());
  // No statement: the program lets go of the old file by itself.
  wait_until([&] { return platform::file_identity(wal()) != old_log; }, "the old log to leave the path");
  wait_until([&] { return platform::file_identity(shm()) != old_index; }, "the old index to leave the path");
  {
    // A second program that opens the path, and closes it, reads and keeps the new rows only.
    RawDb other(file());
    EXPECT_EQ(other.scalar(kRows), "new");
  }
  EXPECT_EQ(RawDb(file()).scalar(kRows), "new");
  EXPECT_EQ(RawDb(file()).scalar("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(shown(), R"([{"x":"new"}])");
}

// What a replaced file's log holds is what a third program could read into the new file before
// the program lets go of the old one: between writes it holds nothing.
TEST_F(SqlReplacedFile, BetweenWritesTheLogHoldsNothing) {
  ASSERT_GT(fs::file_size(wal()), 0u);  // the reader began before the write
  reader_.reset();
  wait_until([&] { return fs::file_size(wal()) == 0; }, "the log to be emptied once the reader has gone");
  ASSERT_TRUE(execute("INSERT INTO a VALUES ('another')").ok);
  EXPECT_EQ(fs::file_size(wal()), 0u);
  EXPECT_EQ(RawDb(file()).scalar(kRows), "another,old");
}

TEST_F(SqlReplacedFile, AFileThatCannotBeOpenedIsRefusedAndLeftAsItIsUntilAnotherComes) {
  struct Refused {
    const char* what;
    std::function<fs::path(SqlReplacedFile&)> make;
    const char* error;
  };
  const Refused cases[] = {
      {"no database",
       [](SqlReplacedFile& t) {
         fs::path text = t.xdg_.config_dir() / "text.db";
         std::ofstream(text) << "this is certainly not a database file, only some text long enough";
         return text;
       },
       "error returned from database: (code: 26) file is not a database"},
      {"a file of a later version",
       [](SqlReplacedFile& t) {
         fs::path later = t.copy_holding("later.db", "('later')");
         EXPECT_EQ(RawDb(later).exec("INSERT INTO _schema_migrations VALUES (7, 'later', CURRENT_TIMESTAMP, 1, x'00', 1)"), "");
         return later;
       },
       "migration 7 was previously applied but is missing in the resolved migrations"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fs::remove_all(xdg_.config_dir());
    SetUp();
    fs::path good = copy_holding("good.db", "('good')");
    fs::path made = c.make(*this);
    const std::string before = bytes_of(made);
    fs::rename(made, file());
    Answer write = execute("INSERT INTO a VALUES ('written')");
    EXPECT_FALSE(write.ok);
    EXPECT_EQ(write.payload, c.error);
    EXPECT_EQ(shown(), std::string("error: ") + c.error);
    // The page's own load is refused the same way.
    EXPECT_EQ(call(*sql_, "load", {{"db", kUrl}}).payload, c.error);
    EXPECT_EQ(bytes_of(file()), before);
    // A good file put there later is taken at the next statement.
    fs::rename(good, file());
    EXPECT_EQ(shown(), R"([{"x":"good"}])");
  }
}

TEST_F(SqlReplacedFile, ALinkRetargetedLeavesItsOldTargetWholeAndFollowsTheNewOne) {
  TearDown();
  fs::remove_all(xdg_.config_dir());
  fs::create_directories(xdg_.config_dir());
  const fs::path first = xdg_.config_dir() / "first.db";
  fs::create_symlink(first, file());
  SetUp();
  fs::path second = copy_holding("second.db", "('second')");
  fs::remove(file());
  fs::create_symlink(second, file());
  ASSERT_TRUE(execute("INSERT INTO a VALUES ('written')").ok);
  EXPECT_EQ(RawDb(second).scalar(kRows), "second,written");
  reader_.reset();
  sql_->on_exit();
  sql_.reset();
  // The old target is still a whole file: its log was written back into it and is gone.
  EXPECT_FALSE(fs::exists(first.string() + "-wal"));
  EXPECT_EQ(RawDb(first).scalar(kRows), "old");
  EXPECT_EQ(RawDb(second).scalar(kRows), "second,written");
}

// A write that runs while the file is renamed away under it did not reach the file now there:
// it is not acknowledged.
TEST_F(SqlReplacedFile, AWriteToAFileReplacedUnderItIsAFailure) {
  auto connection = platform::SqlConnection::open(file());
  ASSERT_TRUE(connection) << connection.error();
  ASSERT_TRUE(connection.value()->execute("SELECT count(*) FROM a", Json::array()));
  fs::rename(copy_holding("new.db", "('new')"), file());
  auto write = connection.value()->execute("INSERT INTO a VALUES ('lost')", Json::array());
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error(), platform::kReplacedWhileWriting);
  auto read = connection.value()->select("SELECT count(*) AS n FROM a", Json::array());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(shown(), R"([{"x":"new"}])");
}

TEST_F(SqlReplacedFile, StatementTextWithANulIsRefusedAndTheNextOneAnswers) {
  for (const char* command : {"select", "execute"}) {
    SCOPED_TRACE(command);
    Answer a = call(*sql_, command, {{"db", kUrl}, {"query", std::string("select 1\0", 9)}, {"values", Json::array()}});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.payload, "invalid query: the statement text contains a NUL character");
    EXPECT_EQ(select("SELECT 1 AS n").payload, R"([{"n":1}])");
  }
}

TEST_F(SqlReplacedFile, TheEndOfTheProgramStopsARunningStatement) {
  // Counts for minutes; the program's end must not wait for it.
  auto endless = start_call(*sql_, "select",
                            {{"db", kUrl},
                             {"query", "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c LIMIT 5000000000) SELECT count(*) FROM c"},
                             {"values", Json::array()}});
  auto queued = start_call(*sql_, "execute", {{"db", kUrl}, {"query", "INSERT INTO a VALUES ('queued')"}, {"values", Json::array()}});
  auto ended = std::async(std::launch::async, [this] { sql_->on_exit(); });
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(endless.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  Answer stopped = endless.get();
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.payload, "error returned from database: (code: 9) interrupted");
  // Work sent before the end still ran.
  ASSERT_EQ(queued.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(queued.get().ok);
  sql_.reset();
  EXPECT_EQ(RawDb(file()).scalar(kRows), "old,queued");
}

}  // namespace

namespace {

// A file and folder made immutable (chattr +i, which binds root too) refuse the write: the
// refusal is answered, and the program reads on.
TEST_F(SqlReplacedFile, AWriteTheFileSystemRefusesIsAnsweredAndReadsGoOn) {
  reader_.reset();
  ASSERT_TRUE(execute("INSERT INTO a VALUES ('before')").ok);
  const std::string files = "'" + file().string() + "' '" + wal().string() + "' '" + shm().string() + "' '" +
                            xdg_.config_dir().string() + "'";
  ASSERT_EQ(std::system(("chattr +i " + files).c_str()), 0);
  Answer refused = execute("INSERT INTO a VALUES ('frozen')");
  Answer read = select("SELECT count(*) AS n FROM a");
  ASSERT_EQ(std::system(("chattr -i " + files).c_str()), 0);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "error returned from database: (code: 778) disk I/O error");
  EXPECT_EQ(read.payload, R"([{"n":2}])");
  EXPECT_TRUE(execute("INSERT INTO a VALUES ('after')").ok);
}

}  // namespace
