// How page values bind as parameters and how stored values come back.
#include <gtest/gtest.h>

#include "platform/facilities/sql/sql_facility.hpp"
#include "platform/facilities/sql/sql_values.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

using namespace sqlstore_test;

// The facility below is built with an empty migration map, so the database behind this url holds
// no tables until a test creates them.
const std::string kUrl = "sqlite:values.db";

class SqlValues : public ::testing::Test {
 protected:
  void SetUp() override {
    // init must come before any call; the load then opens the database for every later select or
    // execute, and a failed load stops the test before its cases run.
    sql_.init(host_);
    ASSERT_TRUE(call(sql_, "load", {{"db", kUrl}}).ok);
  }
  void TearDown() override { sql_.on_exit(); }
  // Both helpers send the query text and a JSON array of positional values; the payload is JSON
  // text, rows for select and a pair of counts for execute.
  Answer select(const std::string& query, Json values = Json::array()) {
    return call(sql_, "select", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  Answer execute(const std::string& query, Json values = Json::array()) {
    return call(sql_, "execute", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }

  TempXdg xdg_;
  FacilityTestHost host_;
  platform::SqlFacility sql_{{}};
};

// Binding follows the JSON kind: the number 5 arrives as real 5.0, true as the text "true", and
// arrays or objects as their compact JSON text, so [1,"a"] reads back as that string.
TEST_F(SqlValues, PageValuesBindByTheirJsonKind) {
  struct Case {
    Json value;
    const char* answer;
  };
  const Case cases[] = {
      {"text", R"([{"t":"text","v":"text"}])"},
      {"", R"([{"t":"text","v":""}])"},
      {5, R"([{"t":"real","v":5.0}])"},
      {-1.5, R"([{"t":"real","v":-1.5}])"},
      {nullptr, R"([{"t":"null","v":null}])"},
      {true, R"([{"t":"text","v":"true"}])"},
      {Json::array({1, "a"}), R"([{"t":"text","v":"[1,\"a\"]"}])"},
      {Json::array(), R"([{"t":"text","v":"[]"}])"},
      {Json{{"k", "v"}}, R"([{"t":"text","v":"{\"k\":\"v\"}"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // The second $1 reads the same parameter, so each case needs one value while typeof reports
    // its storage class.
    Answer a = select("SELECT typeof($1) AS t, $1 AS v", Json::array({c.value}));
    ASSERT_TRUE(a.ok) << a.payload;
    EXPECT_EQ(a.payload, c.answer);
  }
}

// Integers stay exact up to 9223372036854775807; text that is not valid UTF-8, and reals that
// overflow to infinity such as 9e999, come back as null; blobs come back as byte lists, x'00ff10'
// as [0,255,16].
TEST_F(SqlValues, StoredValuesArriveByTheirStorageClass) {
  struct Case {
    const char* expr;
    const char* answer;
  };
  const Case cases[] = {
      {"NULL", "null"},
      {"'note'", R"("note")"},
      {"CAST(x'c3a9' AS TEXT)", R"("é")"},
      {"CAST(x'ff41' AS TEXT)", "null"},      // not valid UTF-8
      {"CAST(x'eda080' AS TEXT)", "null"},    // a surrogate
      {"42", "42"},
      {"9223372036854775807", "9223372036854775807"},
      {"-7", "-7"},
      {"1.25", "1.25"},
      {"9e999", "null"},
      {"-9e999", "null"},
      {"x'00ff10'", "[0,255,16]"},
      {"x''", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    Answer a = select(std::string("SELECT ") + c.expr + " AS v");
    ASSERT_TRUE(a.ok) << a.payload;
    EXPECT_EQ(a.payload, std::string(R"([{"v":)") + c.answer + "}]");
  }
}

// Row objects keep the result's column order rather than sorting keys, zeta before alpha; a query
// matching nothing answers an empty array.
TEST_F(SqlValues, RowsKeepTheResultColumnOrder) {
  ASSERT_TRUE(execute("CREATE TABLE t (zeta TEXT, alpha INTEGER, mid REAL)").ok);
  ASSERT_TRUE(execute("INSERT INTO t VALUES ($1, $2, $3)", {"z", 3, 0.5}).ok);
  EXPECT_EQ(select("SELECT * FROM t").payload, R"([{"zeta":"z","alpha":3,"mid":0.5}])");
  EXPECT_EQ(select("SELECT mid, zeta FROM t").payload, R"([{"mid":0.5,"zeta":"z"}])");
  EXPECT_EQ(select("SELECT * FROM t WHERE zeta = $1", {"none"}).payload, "[]");
}

// The same SELECT * text runs before and after ALTER TABLE, and the second answer must carry
// column b, so a statement kept from the first run must not serve its old column list.
TEST_F(SqlValues, ARepeatedStatementSeesSchemaChanges) {
  ASSERT_TRUE(execute("CREATE TABLE s (a TEXT)").ok);
  ASSERT_TRUE(execute("INSERT INTO s VALUES ($1)", {"x"}).ok);
  EXPECT_EQ(select("SELECT * FROM s").payload, R"([{"a":"x"}])");
  ASSERT_TRUE(execute("ALTER TABLE s ADD COLUMN b TEXT DEFAULT ''").ok);
  EXPECT_EQ(select("SELECT * FROM s").payload, R"([{"a":"x","b":""}])");
  ASSERT_TRUE(execute("INSERT INTO s VALUES ($1, $2)", {"y", "z"}).ok);
  EXPECT_EQ(select("SELECT b FROM s WHERE a = $1", {"y"}).payload, R"([{"b":"z"}])");
  EXPECT_EQ(select("SELECT b FROM s WHERE a = $1", {"x"}).payload, R"([{"b":""}])");
}

// Parameters go by their number, not their place in the text: $2 before $1 still binds "two", ?3
// skips ?2, and asking for $3 with one value is refused.
TEST_F(SqlValues, ParametersBindByTheirNumber) {
  EXPECT_EQ(select("SELECT $2 AS b, $1 AS a, $2 || $1 AS ba", {"one", "two"}).payload,
            R"([{"b":"two","a":"one","ba":"twoone"}])");
  EXPECT_EQ(select("SELECT ?1 AS a, ?3 AS c", {"x", "y", "z"}).payload, R"([{"a":"x","c":"z"}])");
  Answer a = select("SELECT $3 AS c", {"x"});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, "wrong number of parameters, parameter 3 requested but have 1");
}

// Execute answers [rows affected, last insert id]: the two-statement call gives 2 rows and id 3,
// the UPDATE touches b and c (n 2 and 3) leaving the id at 3, and the page's 1, bound as real, is
// stored as integer by the INTEGER column.
TEST_F(SqlValues, ExecuteAnswersRowsAffectedAndTheLastInsertId) {
  EXPECT_EQ(execute("CREATE TABLE n (id TEXT PRIMARY KEY, title TEXT NOT NULL, n INTEGER)").payload, "[0,0]");
  EXPECT_EQ(execute("INSERT INTO n VALUES ($1, $2, $3)", {"a", "A", 1}).payload, "[1,1]");
  EXPECT_EQ(execute("INSERT INTO n VALUES ('b', 'B', 2); INSERT INTO n VALUES ('c', 'C', 3)").payload, "[2,3]");
  EXPECT_EQ(execute("UPDATE n SET n = n + 1 WHERE n >= $1", {2}).payload, "[2,3]");
  EXPECT_EQ(execute("DELETE FROM n WHERE id = $1", {"missing"}).payload, "[0,3]");
  EXPECT_EQ(select("SELECT typeof(n) AS t FROM n WHERE id = 'a'").payload, R"([{"t":"integer"}])");
  Answer dup = execute("INSERT INTO n VALUES ($1, $2, $3)", {"a", "again", 1});
  EXPECT_FALSE(dup.ok);
  EXPECT_EQ(dup.payload, "error returned from database: (code: 1555) UNIQUE constraint failed: n.id");
  Answer null_title = execute("INSERT INTO n VALUES ($1, $2, $3)", {"d", nullptr, 1});
  EXPECT_EQ(null_title.payload, "error returned from database: (code: 1299) NOT NULL constraint failed: n.title");
}

// The orphan row is refused only if foreign keys are enforced on this connection.
TEST_F(SqlValues, ForeignKeysAreEnforced) {
  ASSERT_TRUE(execute("CREATE TABLE p (id TEXT PRIMARY KEY)").ok);
  ASSERT_TRUE(execute("CREATE TABLE c (p TEXT REFERENCES p(id))").ok);
  Answer a = execute("INSERT INTO c VALUES ('nobody')");
  EXPECT_EQ(a.payload, "error returned from database: (code: 787) FOREIGN KEY constraint failed");
}

}  // namespace
