/*
 * Checks that StatementCache keeps at most its capacity of prepared statements, evicts the least
 * recently used one when a new one arrives, and finalises every statement it holds when it is
 * destroyed.
 */
#include "core/sql/statement_cache.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillane {
namespace {

TEST(StatementCache, KeepsTheMostRecentlyUsedUpToItsCapacity) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  {
    StatementCache cache(100);
    const auto sql = [](int i) { return "SELECT " + std::to_string(i); };
    for (int i = 0; i < 100; ++i) {
      sqlite3_stmt* statement = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, sql(i).c_str(), -1, &statement, nullptr), SQLITE_OK);
      cache.insert(sql(i), statement);
    }
    // Finding "SELECT 0" moves it ahead of "SELECT 1", so inserting a hundred-and-first statement
    // evicts "SELECT 1" instead.
    ASSERT_NE(cache.find(sql(0)), nullptr);  // now the most recently used
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT 100", -1, &statement, nullptr), SQLITE_OK);
    cache.insert(sql(100), statement);
    EXPECT_EQ(cache.size(), 100u);
    EXPECT_NE(cache.find(sql(0)), nullptr);
    EXPECT_EQ(cache.find(sql(1)), nullptr);
    EXPECT_NE(cache.find(sql(100)), nullptr);
  }
  // Every statement was finalised: the connection closes cleanly.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

}  // namespace
}  // namespace quillane
