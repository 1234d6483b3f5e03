// A database locked by another connection: the call waits up to 5 s, off the
// calling thread, then fails with the busy error.
#include <gtest/gtest.h>

#include "platform/facilities/sql/sql_facility.hpp"
#include "support/sql_raw_db.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

using namespace sqlstore_test;
using Clock = std::chrono::steady_clock;

TEST(SqlBusy, ALockHeldLongerThanFiveSecondsFailsWithTheBusyError) {
  TempXdg xdg;
  FacilityTestHost host;
  platform::SqlFacility sql({});
  sql.init(host);
  const std::string url = "sqlite:busy.db";
  ASSERT_TRUE(call(sql, "load", {{"db", url}}).ok);
  ASSERT_TRUE(call(sql, "execute", {{"db", url}, {"query", "CREATE TABLE t (x)"}, {"values", Json::array()}}).ok);

  // A second connection on the same file under the configuration folder takes the write lock with
  // BEGIN IMMEDIATE and holds it until the COMMIT below, so the facility's insert can never get
  // it.
  RawDb other(xdg.config_dir() / "busy.db");
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (1)"), "");

  auto started = Clock::now();
  auto pending = start_call(sql, "execute", {{"db", url}, {"query", "INSERT INTO t VALUES (2)"}, {"values", Json::array()}});
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(200));  // the caller is not held up
  // Twelve seconds leaves room above the 5 s busy wait, so a future still not ready by then means
  // the call never gave up.
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(12)), std::future_status::ready);
  auto waited = Clock::now() - started;
  Answer a = pending.get();
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, "error returned from database: (code: 5) database is locked");
  // The bounds bracket the 5 s wait: 4900 ms allows clock slack below, and 8000 ms catches a wait
  // that ran far past its limit.
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::milliseconds(8000));

  ASSERT_EQ(other.exec("COMMIT"), "");
  // Only the other connection's row 1 is there after its commit, so the timed-out insert of 2 left
  // nothing behind.
  EXPECT_EQ(call(sql, "select", {{"db", url}, {"query", "SELECT x FROM t"}, {"values", Json::array()}}).payload, R"([{"x":1}])");
  sql.on_exit();
}

}  // namespace
