#include <fstream>

#include "core/sql/sql_texts.hpp"
#include "core/sql/tests/sql_fixture.hpp"

namespace quillane::testing {
namespace {

class RestoreTest : public SqlServiceTest {
 protected:
  void SetUp() override {
    SqlServiceTest::SetUp();
    ok(load());
    ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('备份里的班', 6, 8)"));
    ok(execute("INSERT INTO students (class_id, student_no, name, gender) VALUES (1, '01', '张三', 'male')"));
    ok(execute("INSERT INTO seating_rule_configs (class_id, isolated_ids) VALUES (1, '[1]')"));
  }
  std::filesystem::path backup(const std::string& name) {
    const auto path = root / name;
    ok(execute("VACUUM INTO '" + path.string() + "'"));
    return path;
  }
  CommandResponse restore(const std::filesystem::path& path) {
    return call("restore", {{"db", seating_database}, {"path", path.string()}});
  }
  Json classes() { return ok(select("SELECT id, name FROM classes ORDER BY id")); }
};

TEST_F(RestoreTest, ReplacesEveryRowWithTheBackupsAndKeepsTheConnection) {
  const auto path = backup("full.db");
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('之后的班', 3, 3)"));
  ok(execute("DELETE FROM students"));
  EXPECT_EQ(ok(restore(path)), true);
  EXPECT_EQ(classes(), Json::parse(R"([{"id":1,"name":"备份里的班"}])"));
  EXPECT_EQ(ok(select("SELECT name FROM students")), Json::parse(R"([{"name":"张三"}])"));
  // The counters are the backup's too: the next class takes the id after its last.
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('新班', 3, 3)"));
  EXPECT_EQ(classes().back()["id"], 2);
  EXPECT_EQ(RawDatabase(seating_file).text("PRAGMA integrity_check"), "ok");
}

TEST_F(RestoreTest, BringsAVersionOneBackupToTheCurrentSchemaAtOnce) {
  const auto path = backup("v1.db");
  {
    RawDatabase older(path);
    older.exec("ALTER TABLE seating_rule_configs DROP COLUMN isolated_ids; "
               "DELETE FROM _quillane_migrations WHERE version = 2");
  }
  ok(execute("DELETE FROM classes"));
  EXPECT_EQ(ok(restore(path)), true);
  EXPECT_EQ(ok(select("SELECT class_id, isolated_ids FROM seating_rule_configs")),
            Json::parse(R"([{"class_id":1,"isolated_ids":"[]"}])"));
  EXPECT_EQ(ok(select("SELECT group_concat(version) AS v FROM _quillane_migrations")), Json::parse(R"([{"v":"1,2"}])"));
}

TEST_F(RestoreTest, RefusesWhatNoVersionOfThisProgramWroteAndChangesNothing) {
  struct Case {
    std::string name;
    std::string sql;  // run on a copy of a real backup; empty: a text file
  };
  const Case cases[] = {
      {"a text file", ""},
      {"other tables only", "DROP TABLE exclusions; DROP TABLE seating_records; DROP TABLE seating_rule_configs; "
                            "DROP TABLE students; DROP TABLE classes; CREATE TABLE pupils (id INTEGER PRIMARY KEY)"},
      {"classes with other columns", "DROP TABLE seating_rule_configs; DROP TABLE exclusions; DROP TABLE "
                                     "seating_records; DROP TABLE students; DROP TABLE classes; "
                                     "CREATE TABLE classes (id INTEGER PRIMARY KEY, title TEXT)"},
      {"a table missing", "DROP TABLE seating_records"},
      {"a column of no version", "ALTER TABLE students ADD COLUMN nickname TEXT"},
      {"a ledger of a later program", "INSERT INTO _quillane_migrations (version, description, success, checksum, "
                                      "execution_time) VALUES (3, 'later', TRUE, x'00', 0)"},
      {"the current tables without their ledger", "DROP TABLE _quillane_migrations"},
      {"rows that refer to no row", "PRAGMA foreign_keys = OFF; INSERT INTO students (class_id, student_no, name, "
                                    "gender) VALUES (99, '02', '李四', 'female')"},
  };
  const auto real = backup("real.db");
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('今天的班', 3, 3)"));
  const Json before = classes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = root / "candidate.db";
    std::filesystem::remove(path);
    if (c.sql.empty()) {
      std::ofstream(path) << "学号,姓名,性别\n1,张三,男\n";
    } else {
      std::filesystem::copy_file(real, path);
      RawDatabase(path).exec(c.sql);
    }
    EXPECT_TRUE(failure(restore(path)).starts_with(sql_texts::not_a_backup_prefix));
    EXPECT_EQ(classes(), before);
  }
}

TEST_F(RestoreTest, AnswersAFailureForAPathThatIsNotAbsoluteOrADatabaseNotLoaded) {
  EXPECT_TRUE(failure(restore("full.db")).starts_with(sql_texts::not_a_backup_prefix));
  EXPECT_EQ(failure(call("restore", {{"db", "sqlite:other.db"}, {"path", (root / "x.db").string()}})),
            "database sqlite:other.db has no migrations to check a backup against");
}

}  // namespace
}  // namespace quillane::testing
