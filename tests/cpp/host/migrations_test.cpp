// The notes database schema: the four migration texts and what the SQL facility does with them.
#include "host/migrations.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/facilities/sql/sha384.hpp"
#include "platform/facilities/sql/sql_facility.hpp"
#include "support/sql_raw_db.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

using namespace sqlstore_test;

// Lower-case hex, two digits per byte; going through unsigned char keeps bytes of 0x80 and above
// from being sign-extended, and buf holds two digits plus the terminator.
std::string hex(const std::string& bytes) {
  std::string out;
  char buf[3];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// Expected SHA-384 of each migration text, in version order; the facility also stores the same hex
// text as the checksum of each applied version.
const char* const kDigests[] = {
    "8697a93518b321bfce820e5a40e9688b9887b0fda17d39b456a3c8608bc5cd22485293b80e995e3061add117af1c1384",
    "9af587a61c18b17790edac531ccc081e7d240b8ce4de03d8c2db86b824c7461dfc98137d46e23bb06e2579e067fa3d92",
    "2fe53f16144ca8b83ce77466d8d0223ce387d3ba83c09cc5a818951feb39909be4979f9aaba7500458d5cc530c0fd52e",
    "6fc78fdf073c990eb42b3c3de13dff071ff819838a78fe8bc183dfda3b0b6010be5f16ecdf85463f6a7d726bb402c68d",
};

// The facility gets its pending migrations keyed by the database URL; init returns an error only
// on failure. The database is not opened here: the next test sees no config folder until load.
std::unique_ptr<platform::SqlFacility> start(FacilityTestHost& host) {
  std::map<std::string, std::vector<platform::Migration>> pending{{quorvane::DATABASE_URL, quorvane::MIGRATIONS()}};
  auto sql = std::make_unique<platform::SqlFacility>(std::move(pending));
  EXPECT_FALSE(sql->init(host).has_value());
  return sql;
}

Answer load(platform::SqlFacility& sql) { return call(sql, "load", {{"db", quorvane::DATABASE_URL}}); }

// Count, version numbers, descriptions, byte lengths and digests are pinned, so any edit to a
// migration text changes the checksum recorded in existing databases.
TEST(Migrations, TextsAreExactlyTheRecordedOnes) {
  const auto& m = quorvane::MIGRATIONS();
  ASSERT_EQ(m.size(), 4u);
  const std::size_t lengths[] = {460, 284, 50, 243};
  const char* descriptions[] = {"create notes table", "create sessions table for focus mode",
                                "add image column to notes", "create todos table"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(m[i].version, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(m[i].description, descriptions[i]);
    EXPECT_EQ(m[i].sql.size(), lengths[i]);
    EXPECT_EQ(hex(platform::sha384(m[i].sql)), kDigests[i]);
  }
  EXPECT_STREQ(quorvane::DATABASE_URL, "sqlite:quorvane.db");
}

TEST(Migrations, FirstOpeningCreatesFolderFileTablesAndBookkeeping) {
  TempXdg xdg;
  FacilityTestHost host;
  auto sql = start(host);
  EXPECT_FALSE(std::filesystem::exists(xdg.config_dir()));

  Answer a = load(*sql);
  ASSERT_TRUE(a.ok) << a.payload;
  EXPECT_EQ(a.json(), "sqlite:quorvane.db");
  auto file = xdg.config_dir() / "quorvane.db";
  ASSERT_TRUE(std::filesystem::exists(file));

  RawDb db(file);
  // The facility puts the file in write-ahead-log mode.
  EXPECT_EQ(db.scalar("PRAGMA journal_mode"), "wal");
  auto columns = [&](const std::string& table) {
    std::string names;
    for (auto& r : db.rows("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid")) names += *r[0] + " ";
    return names;
  };
  // Columns are listed in cid order, so image comes last: migration 3 appends it to the table
  // migration 1 created.
  EXPECT_EQ(columns("notes"),
            "id title content tags entities connections summary source created_at updated_at image ");
  EXPECT_EQ(columns("sessions"), "id type duration completed started_at ended_at ");
  EXPECT_EQ(columns("todos"), "id text done note_id created_at ");

  // One bookkeeping row per version, success stored as 1 and execution_time never negative.
  auto rows = db.rows("SELECT version, description, success, checksum, execution_time FROM _schema_migrations "
                      "ORDER BY version");
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(*rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(*rows[i][1], quorvane::MIGRATIONS()[i].description);
    EXPECT_EQ(*rows[i][2], "1");
    EXPECT_EQ(*rows[i][3], kDigests[i]);  // 48 bytes as 96 hex digits
    EXPECT_GE(std::stoll(*rows[i][4]), 0);
  }
  sql->on_exit();
}

// The snapshot covers every schema entry and each migration's installed_on and execution_time, so
// a migration run again on the second start would change it.
TEST(Migrations, SecondStartChangesNothing) {
  TempXdg xdg;
  auto file = xdg.config_dir() / "quorvane.db";
  std::string schema, bookkeeping;
  auto snapshot = [&] {
    RawDb db(file);
    std::string s, b;
    // sqlite_master.sql can be NULL, for example for automatic indexes, hence value_or.
    for (auto& r : db.rows("SELECT name, sql FROM sqlite_master ORDER BY name")) s += *r[0] + ":" + r[1].value_or("") + ";";
    for (auto& r : db.rows("SELECT version, installed_on, execution_time FROM _schema_migrations ORDER BY version"))
      b += *r[0] + "," + *r[1] + "," + *r[2] + ";";
    return std::make_pair(s, b);
  };
  {
    FacilityTestHost host;
    auto sql = start(host);
    ASSERT_TRUE(load(*sql).ok);
    ASSERT_TRUE(call(*sql, "execute",
                     {{"db", quorvane::DATABASE_URL},
                      {"query", "INSERT INTO todos (id, text, created_at) VALUES ($1, $2, $3)"},
                      {"values", {"t1", "keep me", "2024-01-01T00:00:00.000Z"}}})
                    .ok);
    sql->on_exit();
  }
  auto before = snapshot();
  {
    FacilityTestHost host;
    auto sql = start(host);
    Answer a = load(*sql);
    ASSERT_TRUE(a.ok) << a.payload;
    Answer rows = call(*sql, "select", {{"db", quorvane::DATABASE_URL}, {"query", "SELECT text FROM todos"}, {"values", Json::array()}});
    EXPECT_EQ(rows.payload, R"([{"text":"keep me"}])");
    sql->on_exit();
  }
  EXPECT_EQ(snapshot(), before);
}

// A notes table that already has an image column makes migration 3 fail with a duplicate column;
// version 3 is not recorded, so the same failure repeats on the next start.
TEST(Migrations, MigrationThreeOnANotesTableWithImageFailsAndIsRetriedNextStart) {
  TempXdg xdg;
  std::filesystem::create_directories(xdg.config_dir());
  auto file = xdg.config_dir() / "quorvane.db";
  {
    RawDb db(file);
    ASSERT_EQ(db.exec("CREATE TABLE notes (id TEXT PRIMARY KEY, title TEXT NOT NULL, content TEXT NOT NULL, "
                      "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, image TEXT)"),
              "");
  }
  // The failure names the migration version, then the database's code and message.
  const std::string failure = "while executing migration 3: error returned from database: (code: 1) duplicate column name: image";
  for (int start_no = 0; start_no < 2; ++start_no) {
    SCOPED_TRACE(start_no);
    FacilityTestHost host;
    auto sql = start(host);
    Answer a = load(*sql);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.payload, failure);
    // No pool registered after the failure.
    Answer stmt = call(*sql, "select", {{"db", quorvane::DATABASE_URL}, {"query", "SELECT 1"}, {"values", Json::array()}});
    EXPECT_EQ(stmt.payload, "database sqlite:quorvane.db not loaded");
    // A later opening in the same run registers its pool without migrating.
    Answer again = load(*sql);
    ASSERT_TRUE(again.ok) << again.payload;
    Answer tables = call(*sql, "select",
                         {{"db", quorvane::DATABASE_URL},
                          {"query", "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"},
                          {"values", Json::array()}});
    EXPECT_EQ(tables.payload, R"([{"name":"_schema_migrations"},{"name":"notes"},{"name":"sessions"}])");
    Answer versions = call(*sql, "select",
                           {{"db", quorvane::DATABASE_URL},
                            {"query", "SELECT version FROM _schema_migrations ORDER BY version"},
                            {"values", Json::array()}});
    EXPECT_EQ(versions.payload, R"([{"version":1},{"version":2}])");
    sql->on_exit();
  }
}

}  // namespace
