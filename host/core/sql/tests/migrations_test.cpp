/*
 * Tests of the seating migration list and of how load applies it. The first test pins both texts
 * by length, line ends and digest, since the ledger compares stored checksums with these texts.
 * MigrationTest drives load, restart and stop through SqlServiceTest, and reads the file through
 * separate raw connections. The cases cover a first load, repeated and concurrent loads, partial
 * ledgers, refusals when ledger and list disagree, and failures that leave the list to be applied
 * at the next load.
 */
#include <algorithm>
#include <fstream>
#include <future>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "core/sql/checksum.hpp"
#include "core/sql/migration_runner.hpp"
#include "core/sql/tests/sql_fixture.hpp"

namespace quillane::testing {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::ostringstream out;
  // Two lowercase digits per byte, zero padded. int(b) keeps a uint8_t from printing as a
  // character.
  for (auto b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
  return out.str();
}

TEST(SeatingMigrations, TextsAreFixedByteForByte) {
  const auto list = seating_migrations();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].version, 1);
  EXPECT_EQ(list[0].description, "create_initial_tables");
  EXPECT_EQ(list[1].version, 2);
  EXPECT_EQ(list[1].description, "rule_config_isolated_ids");
  EXPECT_EQ(list[0].sql.size(), 3706u);
  EXPECT_EQ(list[1].sql.size(), 178u);
  EXPECT_EQ(std::count(list[0].sql.begin(), list[0].sql.end(), '\n'), 73);
  // Equal counts of '\n' and '\r', as CRLF line ends give. Changing either one changes the
  // checksum.
  EXPECT_EQ(std::count(list[0].sql.begin(), list[0].sql.end(), '\r'), 73);
  // Digests of the texts as built from their layout rules by an independent tool.
  EXPECT_EQ(hex(migration_checksum(list[0].sql)),
            "3517f87b99713753449675600c068ca1a2d2e3f10987bc8e6c5856b4eeacd39c"
            "60863d0fe791e33e02131ca37603aa0c");
  EXPECT_EQ(hex(migration_checksum(list[1].sql)),
            "8f41172cd2e38df035c56dbe6c1aa68c3b9e8168e72cb8b4fbd743cbc1c47f14"
            "2474c6491df68c5d14c9f1aa522848c5");
}

class MigrationTest : public SqlServiceTest {
 protected:
  long long ledger_rows() { return RawDatabase(seating_file).number("SELECT COUNT(*) FROM _quillane_migrations"); }
  static std::string bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(MigrationTest, FirstLoadCreatesFolderFileAndSchema) {
  ASSERT_FALSE(std::filesystem::exists(config_folder));
  EXPECT_EQ(ok(load()), seating_database);
  ASSERT_TRUE(std::filesystem::exists(seating_file));
  // Closes the plugin's connection, so the raw connection below sees the file as a later start
  // would.
  plugin->on_exit();

  RawDatabase file(seating_file);
  EXPECT_EQ(file.text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(file.number("SELECT COUNT(*) FROM _quillane_migrations"), 2);
  const auto list = seating_migrations();
  for (const auto& migration : list) {
    const std::string row = " FROM _quillane_migrations WHERE version = " + std::to_string(migration.version);
    EXPECT_EQ(file.text("SELECT description" + row), migration.description);
    EXPECT_EQ(file.number("SELECT success" + row), 1);
    // 96 hex digits, so the checksum is 48 bytes.
    EXPECT_EQ(file.text("SELECT hex(checksum)" + row).size(), 96u);
    EXPECT_EQ(file.text("SELECT lower(hex(checksum))" + row), hex(migration_checksum(migration.sql)));
    EXPECT_GE(file.number("SELECT execution_time" + row), 0);
    // Checks only the shape ####-##-## ##:##:## of installed_on.
    EXPECT_EQ(file.number("SELECT installed_on GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
                          "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]'" + row), 1);
  }
  for (const char* table : {"classes", "students", "exclusions", "seating_records", "seating_rule_configs"})
    EXPECT_EQ(file.number(std::string("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '") + table +
                          "'"), 1) << table;
  for (const char* index : {"idx_students_class", "idx_exclusions_class", "idx_seating_records_class"})
    EXPECT_EQ(file.number(std::string("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '") + index +
                          "'"), 1) << index;
  // The highest cid is the column migration 2 adds last.
  EXPECT_EQ(file.text("SELECT name FROM pragma_table_info('seating_rule_configs') ORDER BY cid DESC LIMIT 1"),
            "isolated_ids");
}

TEST_F(MigrationTest, TheFileAloneHoldsTheSchemaWhileTheConnectionIsOpen) {
  ok(load());
  // What a copy taken now, or a process killed now, leaves: the file without its log.
  const auto copy = root / "copy.db";
  // Copied while the connection is still open: the schema and the ledger must already be in the
  // main file, not only in its log.
  std::filesystem::copy_file(seating_file, copy);
  RawDatabase file(copy);
  EXPECT_EQ(file.text("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' AND "
                      "name NOT LIKE 'sqlite%' ORDER BY name)"),
            "_quillane_migrations,classes,exclusions,seating_records,seating_rule_configs,students");
  EXPECT_EQ(file.number("SELECT COUNT(*) FROM _quillane_migrations"), 2);
}

TEST_F(MigrationTest, NextStartAppliesNothing) {
  ok(load());
  // installed_on and execution_time of every row joined together; the same string after a restart
  // means no migration ran again.
  const std::string first = RawDatabase(seating_file).text("SELECT group_concat(installed_on || execution_time) FROM "
                                                           "_quillane_migrations");
  restart();
  ok(load());
  EXPECT_EQ(ledger_rows(), 2);
  EXPECT_EQ(RawDatabase(seating_file).text("SELECT group_concat(installed_on || execution_time) FROM "
                                           "_quillane_migrations"), first);
}

TEST_F(MigrationTest, LoadsAtTheSameTimeMigrateOnceAndAllMeetTheSchema) {
  std::vector<std::future<CommandResponse>> loads;
  loads.reserve(4);
  // Four loads on their own threads at once; each must answer with the database name, and the
  // ledger still has 2 rows.
  for (int i = 0; i < 4; ++i) loads.push_back(std::async(std::launch::async, [this] { return load(); }));
  for (auto& answer : loads) EXPECT_EQ(ok(answer.get()), seating_database);
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM seating_rule_configs")), Json::parse(R"([{"cnt":0}])"));
  EXPECT_EQ(ledger_rows(), 2);
}

TEST_F(MigrationTest, LedgerWithVersionOneOnlyGetsVersionTwo) {
  // A list of only migration 1, so the rule config row below is written without isolated_ids; the
  // next restart uses the full list, whose migration 2 fills '[]' into the existing row.
  restart({{seating_database, {seating_migrations()[0]}}});
  ok(load());
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('一班', 6, 8)"));
  ok(execute("INSERT INTO seating_rule_configs (class_id) VALUES (1)"));
  restart();
  ok(load());
  EXPECT_EQ(ledger_rows(), 2);
  EXPECT_EQ(ok(select("SELECT isolated_ids FROM seating_rule_configs")), Json::parse(R"([{"isolated_ids":"[]"}])"));
}

TEST_F(MigrationTest, RefusesAFileTheListDoesNotMatch) {
  struct Case {
    std::string name;
    std::string prepare;  // SQL run on the migrated file before the next start
    MigrationList list;
    std::string expected;
  };
  MigrationList modified = seating_migrations();
  // Replaces the 3 characters "id " with "id  ", one space more, which is enough to change the
  // checksum.
  modified[0].sql.replace(modified[0].sql.find("id            INTEGER"), 3, "id  ");
  const Case cases[] = {
      {"modified text", "", modified, "migration 1 was previously applied but has been modified"},
      {"version not in the list",
       "INSERT INTO _quillane_migrations (version, description, success, checksum, execution_time) "
       "VALUES (3, 'later', TRUE, x'00', 0)",
       seating_migrations(), "migration 3 was previously applied but is missing in the resolved migrations"},
      {"partially applied, checked before all else",
       "UPDATE _quillane_migrations SET success = FALSE, checksum = x'00' WHERE version = 2;"
       "INSERT INTO _quillane_migrations (version, description, success, checksum, execution_time) "
       "VALUES (7, 'later', FALSE, x'00', 0)",
       seating_migrations(), "migration 2 is partially applied; fix and remove row from `_quillane_migrations` table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stop();
    std::filesystem::remove_all(config_folder);
    // Stopping, wiping the config folder and starting again gives each case a fresh, fully
    // migrated file.
    start();
    ok(load());
    if (!c.prepare.empty()) RawDatabase(seating_file).exec(c.prepare);
    restart({{seating_database, c.list}});
    // The refusals below must not change a single byte of the file.
    const auto before = bytes(seating_file);
    // The refusal stands for the run: no later load opens the file.
    for (int load_number = 1; load_number <= 3; ++load_number) EXPECT_EQ(failure(load()), c.expected) << load_number;
    EXPECT_EQ(failure(select("SELECT 1")), "database sqlite:seating.db not loaded");
    EXPECT_EQ(bytes(seating_file), before);
  }
}

TEST_F(MigrationTest, ARunThatFailedRunsAgainAtTheNextLoad) {
  std::filesystem::create_directories(config_folder);
  ASSERT_TRUE(Connection::create_file(seating_file).ok());
  RawDatabase other_window(seating_file);
  // Another connection holds the write lock, so load fails with code 5. After the COMMIT, the next
  // load applies the whole list.
  other_window.exec("BEGIN IMMEDIATE");
  EXPECT_EQ(failure(load()), "while executing migrations: error returned from database: (code: 5) database is locked");
  other_window.exec("COMMIT");
  EXPECT_EQ(ok(load()), seating_database);
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM classes")), Json::parse(R"([{"cnt":0}])"));
  EXPECT_EQ(ledger_rows(), 2);
}

TEST_F(MigrationTest, AFileOfNoBytesIsANewFile) {
  std::filesystem::create_directories(config_folder);
  { std::ofstream created(seating_file); }
  // A zero-byte file is migrated as a new one, and gets WAL mode and both versions.
  ASSERT_EQ(std::filesystem::file_size(seating_file), 0u);
  EXPECT_EQ(ok(load()), seating_database);
  plugin->on_exit();
  RawDatabase file(seating_file);
  EXPECT_EQ(file.text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(file.text("SELECT group_concat(version) FROM _quillane_migrations"), "1,2");
  EXPECT_EQ(file.text("SELECT name FROM pragma_table_info('seating_rule_configs') ORDER BY cid DESC LIMIT 1"),
            "isolated_ids");
}

TEST_F(MigrationTest, AFileThatCannotBeOpenedKeepsTheListForTheNextLoad) {
  std::filesystem::create_directories(config_folder);
  { std::ofstream(seating_file) << "these bytes are no SQLite database, whatever their name says"; }
  EXPECT_EQ(failure(load()), "error returned from database: (code: 26) file is not a database");
  // The failed open did not use up the list: once the bad file is gone, the next load applies both
  // migrations.
  std::filesystem::remove(seating_file);
  EXPECT_EQ(ok(load()), seating_database);
  EXPECT_EQ(ledger_rows(), 2);
}

TEST_F(MigrationTest, TablesWithoutLedgerFailAtTheDuplicateColumn) {
  std::filesystem::create_directories(config_folder);
  {
    RawDatabase file(seating_file);
    // The schema is created without a ledger. At load, migration 1 is recorded, but migration 2
    // fails on the column that this direct run already added.
    for (const auto& migration : seating_migrations()) file.exec(migration.sql);
  }
  EXPECT_EQ(failure(load()),
            "while executing migration 2: error returned from database: (code: 1) duplicate column name: isolated_ids");
  RawDatabase file(seating_file);
  EXPECT_EQ(file.text("SELECT group_concat(version) FROM _quillane_migrations"), "1");
  EXPECT_EQ(file.number("SELECT COUNT(*) FROM pragma_table_info('seating_rule_configs')"), 10);
  // Nothing was registered.
  EXPECT_EQ(failure(select("SELECT 1")), "database sqlite:seating.db not loaded");
}

TEST_F(MigrationTest, FailingMigrationLeavesNeitherSchemaNorLedgerRow) {
  // Migration 2 creates b before it fails, and migration 3 must never run.
  MigrationList list = {{1, "first", "CREATE TABLE a (x);", MigrationKind::up},
                        {2, "broken", "CREATE TABLE b (x); INSERT INTO nowhere VALUES (1);", MigrationKind::up},
                        {3, "never reached", "CREATE TABLE c (x);", MigrationKind::up}};
  restart({{"sqlite:other.db", list}});
  EXPECT_EQ(failure(load("sqlite:other.db")),
            "while executing migration 2: error returned from database: (code: 1) no such table: nowhere");
  RawDatabase file(config_folder / "other.db");
  // Only a is left, so migration 2 was undone as a whole, b included.
  EXPECT_EQ(file.text("SELECT group_concat(name) FROM sqlite_master WHERE name IN ('a', 'b', 'c')"), "a");
  EXPECT_EQ(file.text("SELECT group_concat(version) FROM _quillane_migrations"), "1");
}

}  // namespace
}  // namespace quillane::testing
