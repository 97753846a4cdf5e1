/*
 * Tests of the backup and restore commands, run through the SqlServiceTest fixture on the seating
 * database. RestoreTest's SetUp loads the schema and adds one class, one student and one rule
 * config, so every backup holds known rows. Its helpers first register the path as picked in a
 * dialog, the save dialog for backup and the open dialog for restore, and then call the command.
 * The restore cases check that rows and counters come from the backup, that a version-1 backup is
 * migrated, that damaged or foreign files and overlong reads are refused with the live data
 * unchanged, and that unpicked paths are refused. BackupTest checks the file that the backup
 * writes.
 */
#include <algorithm>
#include <fstream>
#include <vector>

#include "core/sql/migration_runner.hpp"
#include "core/sql/sql_texts.hpp"
#include "core/sql/tests/sql_fixture.hpp"

namespace quillane::testing {
namespace {

class RestoreTest : public SqlServiceTest {
 protected:
  void SetUp() override {
    SqlServiceTest::SetUp();
    // The schema must exist before the inserts below. The class is the first row, so it gets id 1,
    // which the student and the rule config refer to.
    ok(load());
    ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('备份里的班', 6, 8)"));
    ok(execute("INSERT INTO students (class_id, student_no, name, gender) VALUES (1, '01', '张三', 'male')"));
    // isolated_ids comes from migration 2; the version-1 test drops it again.
    ok(execute("INSERT INTO seating_rule_configs (class_id, isolated_ids) VALUES (1, '[1]')"));
  }
  CommandResponse write_backup(const std::filesystem::path& path) {
    return call("backup", {{"db", seating_database}, {"path", path.string()}});
  }
  // A backup chosen in the save dialog and written.
  std::filesystem::path backup(const std::string& name) {
    auto path = root / name;
    files->add_pick(path, FileAccessScope::Origin::save_dialog);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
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
  // One insert and one delete after the backup, so the restore has to undo both kinds of change.
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('之后的班', 3, 3)"));
  ok(execute("DELETE FROM students"));
  EXPECT_EQ(ok(restore(path)), true);
  EXPECT_EQ(classes(), Json::parse(R"([{"id":1,"name":"备份里的班"}])"));
  EXPECT_EQ(ok(select("SELECT name FROM students")), Json::parse(R"([{"name":"张三"}])"));
  // The counters are the backup's too: the next class takes the id after its last.
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('新班', 3, 3)"));
  // Trace: after the backup, 之后的班 took id 2, so the live counter was 2. The restore brings back
  // the backup's counter of 1, so 新班 gets id 2. Had the live counter survived, it would get id 3.
  EXPECT_EQ(classes().back()["id"], 2);
  EXPECT_EQ(RawDatabase(seating_file).text("PRAGMA integrity_check"), "ok");
}

TEST_F(RestoreTest, BringsAVersionOneBackupToTheCurrentSchemaAtOnce) {
  const auto path = backup("v1.db");
  {
    // The block closes this connection before the restore reads the file. Dropping the column and
    // ledger row 2 makes the file look like one written at version 1.
    RawDatabase older(path);
    older.exec("ALTER TABLE seating_rule_configs DROP COLUMN isolated_ids; "
               "DELETE FROM _quillane_migrations WHERE version = 2");
  }
  ok(execute("DELETE FROM classes"));
  EXPECT_EQ(ok(restore(path)), true);
  // The restored row now has the '[]' that migration 2 supplies, so the migration ran on the
  // restored data.
  EXPECT_EQ(ok(select("SELECT class_id, isolated_ids FROM seating_rule_configs")),
            Json::parse(R"([{"class_id":1,"isolated_ids":"[]"}])"));
  EXPECT_EQ(ok(select("SELECT group_concat(version) AS v FROM _quillane_migrations")), Json::parse(R"([{"v":"1,2"}])"));
}

TEST_F(RestoreTest, RefusesWhatNoVersionOfThisProgramWroteAndChangesNothing) {
  struct Case {
    std::string name;
    std::string sql;  // run on a copy of a real backup; empty: a text file
  };
  // Each case turns a real backup into something this program never writes. Every one must be
  // refused with the not-a-backup prefix, and the live classes must stay as they were.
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
  // Added after the backup so that before differs from the backup's rows. A restore that went
  // ahead by mistake would show in the comparison.
  ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('今天的班', 3, 3)"));
  const Json before = classes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = root / "candidate.db";
    // std::filesystem::copy_file fails on an existing destination by default, so each case starts
    // from no file.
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

// Edits a backup's own table text, as a tool that rewrote its schema would.
std::string without(const std::string& table, const std::string& clause) {
  // Rewrites the CREATE text stored in sqlite_master, so the table loses the clause while its rows
  // stay as they are. replace changes nothing unless clause matches the stored text exactly.
  return "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '" + clause +
         "', '') WHERE name = '" + table + "'; PRAGMA writable_schema = OFF";
}

void set_header_byte(const std::filesystem::path& file, std::streamoff at, char value) {
  // Opening with in and out together keeps the file's length; out alone would truncate it.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(at);
  out.put(value);
}

// A copy of file and its rollback journal taken in the middle of a write that
// changed more pages than the cache holds: the file holds half of the write.
void copy_mid_write(const std::filesystem::path& file, const std::filesystem::path& copy) {
  RawDatabase writing(file);
  // A cache of 10 pages and 400 rows of 1000 hex characters each force dirty pages into the file
  // before the commit. The file then holds half the write, and the DELETE-mode journal holds the
  // pages it replaced.
  writing.exec("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN; UPDATE classes SET name = '未提交的班'; "
               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 400) "
               "INSERT INTO seating_records (class_id, name, rules_snapshot, seats) "
               "SELECT 1, 'r' || x, '{}', hex(randomblob(500)) FROM n");
  std::filesystem::copy_file(file, copy);
  // The journal is copied with the file, so the copy has a hot journal beside it.
  std::filesystem::copy_file(file.string() + "-journal", copy.string() + "-journal");
  // The rollback leaves the real backup as it was for the cases that follow.
  writing.exec("ROLLBACK");
}

TEST_F(RestoreTest, TakesOnlyWhatThePageCanReadAndRunsNoneOfTheBackupsOwnSql) {
  constexpr char refused[] = "";
  struct Case {
    std::string name;
    std::vector<std::string> steps;  // each on a connection of its own, to a copy of a real backup
    std::string restored;            // the class the page then lists; refused: the restore is refused
  };
  // A version-1 backup whose ledger has a trigger that, were it to run, would never end.
  const std::string endless_trigger =
      "ALTER TABLE seating_rule_configs DROP COLUMN isolated_ids; DELETE FROM _quillane_migrations WHERE version = 2; "
      "CREATE TRIGGER endless AFTER INSERT ON _quillane_migrations BEGIN "
      "SELECT count(*) FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n); END";
  // Values the page cannot read as the types it expects are refused. So are broken constraints,
  // even where the schema no longer states them. A UTF-16 file, write version 3 and a trigger on
  // the ledger are accepted, the trigger without ever firing.
  const Case cases[] = {
      {"a class of 2.5 rows", {"UPDATE classes SET row_count = 2.5"}, refused},
      {"a class name stored as a blob", {"UPDATE classes SET name = CAST(name AS BLOB)"}, refused},
      {"a height that is no number", {"UPDATE students SET height_cm = 'abc'"}, refused},
      {"a score that is no number", {"UPDATE students SET score = 'x'"}, refused},
      {"a student name stored as a blob", {"UPDATE students SET name = CAST(name AS BLOB)"}, refused},
      {"a class id past what a page holds exactly",
       {"UPDATE classes SET id = 9007199254740993; UPDATE students SET class_id = 9007199254740993; "
        "UPDATE seating_rule_configs SET class_id = 9007199254740993"},
       refused},
      {"a counter at its maximum", {"UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'classes'"},
       refused},
      {"rows that break a CHECK their table lacks",
       {without("classes", "CHECK (row_count BETWEEN 1 AND 15)"), "UPDATE classes SET row_count = 20"}, refused},
      {"a pair of one student, its CHECK gone",
       {without("exclusions", "CHECK (student_a_id <> student_b_id),"),
        "INSERT INTO exclusions (class_id, student_a_id, student_b_id) VALUES (1, 1, 1)"},
       refused},
      {"a student of no class, its foreign key gone",
       {without("students", "REFERENCES classes(id) ON DELETE CASCADE"),
        "INSERT INTO students (class_id, student_no, name, gender) VALUES (99, '02', '李四', 'female')"},
       refused},
      {"a student number twice in a class, its UNIQUE gone",
       {"PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, ',' || char(13, 10) || "
        "'  UNIQUE (class_id, student_no)', '') WHERE name = 'students'; "
        "DELETE FROM sqlite_master WHERE name = 'sqlite_autoindex_students_1'; PRAGMA writable_schema = OFF",
        "VACUUM", "INSERT INTO students (class_id, student_no, name, gender) VALUES (1, '01', '重号', 'female')"},
       refused},
      {"a hot journal beside it", {"hot journal"}, refused},
      {"tables without their CHECKs whose rows keep them", {without("classes", "CHECK (row_count BETWEEN 1 AND 15)")},
       "备份里的班"},
      {"a file in UTF-16", {"utf-16"}, "十六位的班"},
      {"a header of write version 3", {"write version 3"}, "备份里的班"},
      {"a trigger on the ledger that never ends", {endless_trigger}, "备份里的班"},
  };
  const auto real = backup("real.db");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Added in every pass, because a successful restore in the previous pass left only the
    // backup's class.
    ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('今天的班', 3, 3)"));
    const Json before = classes();
    const auto path = root / "candidate.db";
    std::filesystem::remove(path);
    // A journal left by the hot-journal case would otherwise sit beside the next candidate.
    std::filesystem::remove(root / "candidate.db-journal");
    if (c.steps.front() == "utf-16") {
      RawDatabase made(path);
      made.exec("PRAGMA encoding = 'UTF-16le'");
      ASSERT_TRUE(run_migrations(made.handle(), seating_migrations()));
      made.exec("INSERT INTO classes (name, row_count, col_count) VALUES ('十六位的班', 5, 5)");
    } else if (c.steps.front() == "hot journal") {
      copy_mid_write(real, path);
    } else {
      std::filesystem::copy_file(real, path);
      // Byte 18 is the first of the two header bytes that format_bytes reads; 3 is neither the 1
      // nor the 2 that it describes.
      if (c.steps.front() == "write version 3") set_header_byte(path, 18, 3);
      else
        for (const auto& step : c.steps) RawDatabase(path).exec(step);
    }

    const auto answer = restore(path);
    if (c.restored.empty()) {
      EXPECT_TRUE(failure(answer).starts_with(sql_texts::not_a_backup_prefix)) << answer.error;
      EXPECT_EQ(classes(), before);
      continue;
    }
    EXPECT_EQ(ok(answer), true);
    // ASSERT, so the [0] below never indexes an empty array.
    ASSERT_EQ(classes().size(), 1u);
    EXPECT_EQ(classes()[0]["name"], c.restored);
    // The page goes on: it reads the rules and writes new rows.
    const Json id = classes()[0]["id"];
    ok(select("SELECT isolated_ids FROM seating_rule_configs"));
    // ?1 binds the restored class's id, so the new student's class reference must resolve against
    // restored rows.
    ok(execute("INSERT INTO students (class_id, student_no, name, gender) VALUES (?1, '99', '新生', 'male')", {id}));
    EXPECT_EQ(RawDatabase(seating_file).text("PRAGMA integrity_check"), "ok");
  }
}

TEST_F(RestoreTest, AReadThatRunsPastItsTimeIsRefusedAndTheDatabaseAnswersAgain) {
  const auto path = backup("slow.db");
  // With no time allowed, any read of the backup overruns. restart makes the new timings take
  // effect, and load registers the database again.
  timings.restore_time = std::chrono::milliseconds(0);
  restart();
  ok(load());
  ok(execute("DELETE FROM students"));
  EXPECT_TRUE(failure(restore(path)).starts_with(sql_texts::not_a_backup_prefix));
  EXPECT_EQ(classes(), Json::parse(R"([{"id":1,"name":"备份里的班"}])"));
  // A count of 0 shows that the refused restore undid nothing, and that the database still
  // answers.
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS n FROM students")), Json::parse(R"([{"n":0}])"));
}

TEST_F(RestoreTest, RefusesAPathNoOpenDialogPickedBeforeReadingItInReadFilesWords) {
  const auto unpicked = backup("unpicked.db");
  const auto saved_only = backup("saved.db");  // chosen in the save dialog, never picked to open
  // A system file, two paths picked only in the save dialog, since backup() registers save picks,
  // and a relative name. Each is refused, with the path quoted as given.
  for (const std::string& path : {std::string("/etc/passwd"), unpicked.string(), saved_only.string(),
                                 std::string("unpicked.db")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(failure(restore_unpicked(path)), "forbidden path: " + path);
  }
  // Only databases with a registered migration list can check a backup.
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
  // Trace: a file whose header asks for a log gives "2,2"; the backups below must give "1,1".
  return std::to_string(header[18]) + "," + std::to_string(header[19]);
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Sorted, so the comparison does not depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BackupTest, WritesOverWhateverTheDestinationHeldAWholeFileWithoutTheLogMark) {
  struct Case {
    std::string name;
    std::string held;  // the destination's content before; "none": no file
  };
  // Each case leaves something different at the destination, and each must be replaced by a whole
  // backup.
  const Case cases[] = {
      {"no file", "none"},
      {"an empty file", ""},
      {"a text file", "学号,姓名\n"},
      {"an older backup", "older"},
  };
  const auto folder = root / "stick";
  std::filesystem::create_directories(folder);
  const auto destination = folder / "Quillane备份.db";
  // A single save pick serves every case.
  files->add_pick(destination, FileAccessScope::Origin::save_dialog);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(destination);
    if (c.held == "older") EXPECT_EQ(ok(write_backup(destination)), true);
    else if (c.held != "none") std::ofstream(destination) << c.held;
    // A class named after the case, so the written file's last class shows that this backup, and
    // not an older one, is there.
    ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES (?1, 3, 3)", {c.name}));

    EXPECT_EQ(ok(write_backup(destination)), true);
    EXPECT_EQ(format_bytes(destination), "1,1");
    RawDatabase written(destination);
    EXPECT_EQ(written.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(written.text("SELECT name FROM classes ORDER BY id DESC LIMIT 1"), c.name);
    // The folder holds only the destination, with no journal, log or temporary file beside it.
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
  // The pick stands but its folder is gone, so only the write itself can fail.
  std::filesystem::remove(missing.parent_path());
  // Picked only to open, so the backup must refuse it.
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
  // None of the three attempts left a file anywhere under root.
  EXPECT_EQ(names_in(root), (std::vector<std::string>{"config"}));
}

}  // namespace
}  // namespace quillane::testing
