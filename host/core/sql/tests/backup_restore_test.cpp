#include <algorithm>
#include <fstream>
#include <vector>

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
  CommandResponse write_backup(const std::filesystem::path& path) {
    return call("backup", {{"db", seating_database}, {"path", path.string()}});
  }
  // A backup chosen in the save dialog and written.
  std::filesystem::path backup(const std::string& name) {
    auto path = root / name;
    files->add_pick(path, FileAccessScope::Origin::save_dialog);
    EXPECT_EQ(ok(write_backup(path)), true);
    return path;
  }
  CommandResponse restore_unpicked(const std::filesystem::path& path) {
    return call("restore", {{"db", seating_database}, {"path", path.string()}});
  }
  // A file picked in the open dialog and restored.
  CommandResponse restore(const std::filesystem::path& path) {
    files->add_pick(path, FileAccessScope::Origin::open_dialog);
    return restore_unpicked(path);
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

TEST_F(RestoreTest, RefusesAPathNoOpenDialogPickedBeforeReadingItInReadFilesWords) {
  const auto unpicked = backup("unpicked.db");
  const auto saved_only = backup("saved.db");  // chosen in the save dialog, never picked to open
  for (const std::string& path : {std::string("/etc/passwd"), unpicked.string(), saved_only.string(),
                                 std::string("unpicked.db")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(failure(restore_unpicked(path)), "forbidden path: " + path);
  }
  EXPECT_EQ(failure(call("restore", {{"db", "sqlite:other.db"}, {"path", (root / "x.db").string()}})),
            "database sqlite:other.db has no migrations to check a backup against");
}

TEST_F(RestoreTest, ReadsAFileWhoseHeaderAsksForALog) {
  // A copy of the database file itself, as a byte copy of it left it.
  ok(execute("PRAGMA wal_checkpoint(TRUNCATE)"));
  const auto copy = root / "copy of seating.db";
  std::filesystem::copy_file(seating_file, copy);
  ok(execute("DELETE FROM classes"));
  EXPECT_EQ(ok(restore(copy)), true);
  EXPECT_EQ(classes(), Json::parse(R"([{"id":1,"name":"备份里的班"}])"));
}

// The backups the restores above read, written by the same command.
class BackupTest : public RestoreTest {};

// The header's two format bytes: 2 asks for a write-ahead log, 1 does not.
std::string format_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string header(20, '\0');
  in.read(header.data(), 20);
  return std::to_string(header[18]) + "," + std::to_string(header[19]);
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BackupTest, WritesOverWhateverTheDestinationHeldAWholeFileWithoutTheLogMark) {
  struct Case {
    std::string name;
    std::string held;  // the destination's content before; "none": no file
  };
  const Case cases[] = {
      {"no file", "none"},
      {"an empty file", ""},
      {"a text file", "学号,姓名\n"},
      {"an older backup", "older"},
  };
  const auto folder = root / "stick";
  std::filesystem::create_directories(folder);
  const auto destination = folder / "Quillane备份.db";
  files->add_pick(destination, FileAccessScope::Origin::save_dialog);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    if (c.held == "older") EXPECT_EQ(ok(write_backup(destination)), true);
    else if (c.held != "none") std::ofstream(destination) << c.held;
    ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES (?1, 3, 3)", {c.name}));

    EXPECT_EQ(ok(write_backup(destination)), true);
    EXPECT_EQ(format_bytes(destination), "1,1");
    RawDatabase written(destination);
    EXPECT_EQ(written.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(written.text("SELECT name FROM classes ORDER BY id DESC LIMIT 1"), c.name);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"Quillane备份.db"});
  }
  // The database stayed open and writable all along.
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('之后', 3, 3)"));
}

TEST_F(BackupTest, AFailureLeavesTheDestinationAsItWasAndNoOtherFileAndSaysWhere) {
  // Chosen in the save dialog, then the folder went (a stick pulled out).
  const auto missing = root / "gone" / "backup.db";
  std::filesystem::create_directories(missing.parent_path());
  files->add_pick(missing, FileAccessScope::Origin::save_dialog);
  std::filesystem::remove(missing.parent_path());
  files->add_pick(root / "opened.db", FileAccessScope::Origin::open_dialog);
  struct Case {
    std::filesystem::path path;
    std::string starts_with;
  };
  const Case cases[] = {
      {root / "unpicked.db", "forbidden path: " + (root / "unpicked.db").string()},
      {root / "opened.db", "forbidden path: " + (root / "opened.db").string()},  // open dialog: read only
      {missing, sql_texts::backup_not_written_prefix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(failure(write_backup(c.path)).starts_with(c.starts_with));
  }
  EXPECT_EQ(names_in(root), (std::vector<std::string>{"config"}));
}

}  // namespace
}  // namespace quillane::testing
