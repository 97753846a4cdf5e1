/*
 * Drives the SQL plugin's load, execute, select and close commands through the test service and
 * its dispatcher. The tests cover how values are bound and how rows are written as JSON text, and
 * how long selects are handed over in parts. They also cover execute's answer of rows changed and
 * last insert id, transactions that span several commands, and closing and reloading. The rest
 * checks the exact texts for bad arguments, connection strings, files and folders. SqlCommandTest
 * loads the default seating database before each test. add_class seeds one class. send dispatches
 * a command without waiting, so several commands can be queued on one connection before any answer
 * is read.
 */
#include <fstream>
#include <future>

#include "core/sql/tests/sql_fixture.hpp"

namespace quillane::testing {
namespace {

class SqlCommandTest : public SqlServiceTest {
 protected:
  void SetUp() override {
    SqlServiceTest::SetUp();
    // Each test starts with the seating schema loaded and its tables empty.
    ok(load());
  }
  void add_class(const std::string& name = "一班") {
    // Inserts a 6 by 8 class, which gets id 1 when it is the test's first class.
    ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ($1, $2, $3)", {name, 6, 8}));
  }
  // Sends without waiting; the answer arrives in the future.
  std::future<CommandResponse> send(const std::string& command, Json args) {
    // The lambda holds the promise through a shared pointer, so the promise stays alive until the
    // callback sets it, even after send has returned.
    auto answer = std::make_shared<std::promise<CommandResponse>>();
    auto future = answer->get_future();
    CommandRequest request;
    // Commands are addressed as "plugin:sql|" followed by the command name, for example
    // plugin:sql|select.
    request.name = "plugin:sql|" + command;
    request.args = std::move(args);
    dispatcher->dispatch(std::move(request), [answer](CommandResponse r) { answer->set_value(std::move(r)); });
    return future;
  }
};

TEST_F(SqlCommandTest, BindsEachJsonKindByTheTable) {
  struct Case {
    Json value;
    Json stored;
    std::string type;
  };
  // Each value is bound as $1 and read back with its SQLite type. JSON numbers bind as reals even
  // when integral, so 5 comes back as 5.0. Booleans bind as the text "true" or "false", and arrays
  // and objects bind as their compact JSON text.
  const Case cases[] = {
      {nullptr, nullptr, "null"},
      {"文字", "文字", "text"},
      {5, 5.0, "real"},
      {2.5, 2.5, "real"},
      {true, "true", "text"},
      {false, "false", "text"},
      {Json::array({1, "a"}), R"([1,"a"])", "text"},
      {Json{{"k", 1}}, R"({"k":1})", "text"},
  };
  for (const auto& c : cases) {
    const Json row = ok(select("SELECT $1 AS v, typeof($1) AS t", Json::array({c.value})))[0];
    EXPECT_EQ(row["v"], c.stored) << c.value.dump();
    EXPECT_EQ(row["t"], c.type) << c.value.dump();
  }
}

TEST_F(SqlCommandTest, BindsByParameterNumberNotByPlace) {
  // The number after $ or ? picks the value, so $2 takes the second value wherever it appears, and
  // both syntaxes can be mixed in one statement.
  EXPECT_EQ(ok(select("SELECT $2 AS b, $1 AS a, ?3 AS c", {"one", "two", "three"})),
            Json::parse(R"([{"b":"two","a":"one","c":"three"}])"));
  // A parameter without a value binds NULL; extra values are ignored.
  EXPECT_EQ(ok(select("SELECT $1 AS a, $2 AS b", {"one"})), Json::parse(R"([{"a":"one","b":null}])"));
}

TEST_F(SqlCommandTest, AnswersStoredValuesByTheirStorageClass) {
  // Integers stay integers and reals stay reals. A blob comes back as an array of its byte values,
  // and 9e999 overflows to an infinite real, which is answered as null. 9007199254740993 is 2^53 +
  // 1, which a double cannot hold, so getting it back exactly shows integers never pass through a
  // double.
  const Json rows = ok(select("SELECT 3 AS z, 170.0 AS height, 'x' AS text, NULL AS none, x'00ff' AS bytes, "
                              "9e999 AS infinite, 9007199254740993 AS big"));
  // Members in column order, not sorted.
  EXPECT_EQ(rows.dump(), R"([{"z":3,"height":170.0,"text":"x","none":null,"bytes":[0,255],)"
                         R"("infinite":null,"big":9007199254740993}])");
  // Compared as a number, the real 170.0 still equals the integer 170; only the text form in dump
  // keeps the .0.
  EXPECT_EQ(rows[0]["height"], 170);
}

TEST_F(SqlCommandTest, RowsAreWrittenAsAsciiJsonTextWithEscapesAndOneMemberPerName) {
  // The column name uses a doubled quote. char(10, 1, 0x7f) adds a newline, the control character
  // 1 and DEL, and the two columns named d test repeated names.
  const auto answer =
      select("SELECT 'a\"b\\c' || char(10, 1, 0x7f) || '二é😀' AS \"q\"\"uo二te\", 1 AS d, 2.5e-7 AS d, 2 AS e");
  // A json_text answer carries the rows as ready-written text in bytes, so the exact characters
  // can be checked.
  ASSERT_EQ(answer.kind, CommandResponse::Kind::json_text);
  // Beyond ASCII every code point is escaped, past the BMP as a pair; a
  // repeated name keeps its first place and its last value.
  const std::string text(answer.bytes.begin(), answer.bytes.end());
  EXPECT_EQ(text,
            "[{\"q\\\"uo\\u4e8cte\":\"a\\\"b\\\\c\\n\\u0001\x7f\\u4e8c\\u00e9\\ud83d\\ude00\","
            "\"d\":2.5e-07,\"e\":2}]");
  // Parsing the text gives back the original name and value, so the escapes lose nothing.
  EXPECT_EQ(Json::parse(text)[0]["q\"uo二te"], "a\"b\\c\n\x01\x7f二é😀");
  // Each row after the first on a line of its own.
  const auto rows = select("SELECT 1 AS a UNION ALL SELECT 'x\ny' UNION ALL SELECT NULL");
  EXPECT_EQ(std::string(rows.bytes.begin(), rows.bytes.end()), "[{\"a\":1},\n{\"a\":\"x\\ny\"},\n{\"a\":null}]");
  // A select with no rows answers an empty array.
  EXPECT_EQ(ok(select("SELECT 1 AS x WHERE 0")), Json::array());
}

// The text of the rows is written into one buffer kept between selects: a
// long answer, one that fails halfway, and short ones each answer their own rows.
TEST_F(SqlCommandTest, EachSelectAnswersOnlyItsOwnRowsThoughTheirBufferIsKept) {
  // Each of the 20000 rows carries a 100-character text, so the text of all the rows outgrows any
  // small buffer several times over.
  const Json many = ok(select(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "SELECT i, printf('%0100d', i) AS t FROM n"));
  ASSERT_EQ(many.size(), 20000u);
  // printf pads 20000 to 100 characters, which is 95 zeros followed by the five digits.
  EXPECT_EQ(many.back(), Json::parse(R"({"i":20000,"t":")" + std::string(95, '0') + R"(20000"})"));
  // Rows each longer than the room made ahead of them.
  const Json wide = ok(select(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6) "
      "SELECT i, printf('%0700000d', i) AS t FROM n"));
  ASSERT_EQ(wide.size(), 6u);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(wide[i - 1]["t"], std::string(699999, '0') + std::to_string(i)) << "row " << i;
  // abs of the smallest 64-bit integer overflows at i = 5, after four rows have already been
  // written into the buffer. The select must answer the error and no rows.
  EXPECT_NE(failure(select("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                           "SELECT CASE WHEN i < 5 THEN i ELSE abs(-9223372036854775807 - 1) END AS v FROM n"))
                .find("integer overflow"),
            std::string::npos);
  // After the long, wide and failed selects, a one-row select must show none of the text left over
  // from them.
  EXPECT_EQ(ok(select("SELECT 1 AS a")), Json::parse(R"([{"a":1}])"));
  EXPECT_EQ(ok(select("SELECT 1 AS x WHERE 0")), Json::array());
}

// A select asked for its text in parts hands on its leading rows as soon as
// their text is long enough, then, when asked, each further part as long:
// each cut after a whole row; the answer is the text after them.
TEST_F(SqlCommandTest, HandsOnALongListInPartsAsItIsWritten) {
  // Asks for the select's text in parts: the first part once the text passes after bytes, then
  // parts of then_every bytes. Every part given to the callback is collected in taken, and the
  // final answer holds the text that was not handed on.
  const auto parts_of = [&](const std::string& query, std::size_t after, std::size_t then_every) {
    std::vector<std::string> taken;
    CommandRequest request;
    request.name = "plugin:sql|select";
    request.args = {{"db", seating_database}, {"query", query}, {"values", Json::array()}};
    request.leading = {after, then_every, [&](Bytes text) { taken.emplace_back(text.begin(), text.end()); }};
    auto answer = dispatcher->call(std::move(request));
    return std::pair(std::move(answer), std::move(taken));
  };
  // There are 3000 rows of about 120 bytes each, far more than the 4096-byte first bound.
  const std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT i, printf('%0100d', i) "
      "AS t FROM n";
  // A then_every of 0 hands on only the leading part, and all the remaining text comes in the
  // answer. A then_every of 50000 hands on further parts as well.
  for (const std::size_t then_every : {std::size_t{0}, std::size_t{50000}}) {
    SCOPED_TRACE(then_every);
    const auto [answer, taken] = parts_of(rows, 4096, then_every);
    const std::string rest(answer.bytes.begin(), answer.bytes.end());
    ASSERT_FALSE(taken.empty());
    EXPECT_GE(taken[0].size(), 4096u);
    // Each row is shorter than 200 bytes, so the cut after the first whole row that reaches 4096
    // bytes lands below 4296.
    EXPECT_LT(taken[0].size(), 4096u + 200) << "the first row past the bound ends it";
    if (then_every == 0) EXPECT_EQ(taken.size(), 1u);
    else EXPECT_GT(taken.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < taken.size(); ++i) {
      joined += taken[i];
      // Every part, and the final rest, after the first has to start with the ",\n" that separates
      // rows. That shows each cut falls right after a row's closing brace.
      EXPECT_EQ((i + 1 < taken.size() ? taken[i + 1] : rest).substr(0, 2), ",\n") << "cut after a whole row";
      if (i > 0) EXPECT_TRUE(taken[i].size() >= then_every && taken[i].size() < then_every + 200) << i;
    }
    // The parts and the rest together must form the full array, with no row lost or repeated.
    EXPECT_EQ(Json::parse(joined + rest).size(), 3000u);
    // Row 3000 is 3000 padded to 100 characters: 96 zeros and then 3000.
    EXPECT_EQ(Json::parse(joined + rest)[2999], Json::parse(R"({"i":3000,"t":")" + std::string(96, '0') + R"(3000"})"));
    if (then_every > 0) EXPECT_LT(rest.size(), then_every + 200) << "the rest is less than a part";
  }

  EXPECT_TRUE(parts_of("SELECT 1 AS a", 4096, 0).second.empty()) << "a short list comes whole";
  // The overflow hits at i = 2000, after about 2000 rows of roughly 120 bytes each, which is well
  // past the 4096-byte bound. So one leading part has gone out before the select fails.
  const auto [failed, before] = parts_of(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "SELECT CASE WHEN i < 2000 THEN printf('%0100d', i) ELSE abs(-9223372036854775807 - 1) END AS v FROM n",
      4096, 0);
  EXPECT_EQ(before.size(), 1u) << "rows went ahead before the failure";
  EXPECT_TRUE(failed.is_error());
}

TEST_F(SqlCommandTest, ConnectionsEnforceForeignKeysAndWaitForLocks) {
  // The loaded connection must enforce foreign keys and wait up to 5000 ms on a locked database.
  EXPECT_EQ(ok(select("PRAGMA foreign_keys")), Json::parse(R"([{"foreign_keys":1}])"));
  EXPECT_EQ(ok(select("PRAGMA busy_timeout")), Json::parse(R"([{"timeout":5000}])"));
}

TEST_F(SqlCommandTest, ReadsRowsBackAsThePageUsesThem) {
  add_class();
  // The null is bound as NULL, so score reads back as null and not as text.
  ok(execute("INSERT INTO students (class_id, student_no, name, gender, score, focus_front) VALUES "
             "($1, $2, $3, $4, $5, $6)",
             {1, "01", "张三", "male", nullptr, 1}));
  ok(execute("INSERT INTO students (class_id, student_no, name, gender) VALUES (1, '02', 'b', 'female'), "
             "(1, '03', 'c', 'male')"));
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM students WHERE class_id = $1", {1})),
            Json::parse(R"([{"cnt":3}])"));
  EXPECT_EQ(ok(select("SELECT id, score, focus_front FROM students WHERE id = $1", {1})),
            Json::parse(R"([{"id":1,"score":null,"focus_front":1}])"));
  // No rows match, so the answer is an empty array, not an error.
  EXPECT_EQ(ok(select("SELECT id FROM students WHERE class_id = $1", {42})), Json::array());
}

TEST_F(SqlCommandTest, ExecuteAnswersRowsAffectedAndLastInsertId) {
  // A separate database with a bare table, so its row ids start at 1.
  const std::string db = "sqlite:plain.db";
  ok(load(db));
  ok(execute("CREATE TABLE t (id INTEGER PRIMARY KEY, x)", Json::array(), db));
  // execute answers [rows changed, last insert rowid]. On an empty table both are 0.
  EXPECT_EQ(ok(execute("DELETE FROM t WHERE id = $1", {7}, db)), Json::array({0, 0}));
  // Two rows are inserted with ids 1 and 2, and the last id is 2.
  EXPECT_EQ(ok(execute("INSERT INTO t (x) VALUES (1), (2)", Json::array(), db)), Json::array({2, 2}));
  // Both rows are updated, and the last insert id stays 2.
  EXPECT_EQ(ok(execute("UPDATE t SET x = $1", {"y"}, db)), Json::array({2, 2}));
  // A statement that changes nothing answers 0, not the count of the change before it.
  EXPECT_EQ(ok(execute("PRAGMA foreign_keys = ON", Json::array(), db)), Json::array({0, 2}));
  // A delete does not change the last insert id, so it stays 2.
  EXPECT_EQ(ok(execute("DELETE FROM t WHERE id = $1", {1}, db)), Json::array({1, 2}));
}

TEST_F(SqlCommandTest, InsertIsReadBackByLastInsertRowidDespiteCommandsInBetween) {
  add_class();
  // The insert, the 20 selects and the read-back are all queued before any answer is awaited. The
  // read-back only finds the new row if they all run in order on one connection.
  auto insert = send("execute", {{"db", seating_database},
                                 {"query", "INSERT INTO classes (name, row_count, col_count) VALUES ($1, 3, 4)"},
                                 {"values", {"三班"}}});
  std::vector<std::future<CommandResponse>> between;
  between.reserve(20);
  for (int i = 0; i < 20; ++i)
    between.push_back(send("select", {{"db", seating_database}, {"query", "SELECT COUNT(*) AS cnt FROM classes"},
                                      {"values", Json::array()}}));
  auto read_back = send("select", {{"db", seating_database},
                                   {"query", "SELECT id, name FROM classes WHERE id = last_insert_rowid()"},
                                   {"values", Json::array()}});
  // add_class made id 1, so this insert's id is 2.
  EXPECT_EQ(ok(insert.get()), Json::array({1, 2}));
  // Every select saw both classes, so each one ran after the insert.
  for (auto& answer : between) EXPECT_EQ(ok(answer.get()), Json::parse(R"([{"cnt":2}])"));
  EXPECT_EQ(ok(read_back.get()), Json::parse(R"([{"id":2,"name":"三班"}])"));
}

TEST_F(SqlCommandTest, TransactionSpansCommandsAndRollsBack) {
  add_class();
  const std::string insert = "INSERT INTO students (class_id, student_no, name, gender) VALUES (1, $1, $2, 'male')";
  // BEGIN in one command leaves the transaction open for the commands that follow.
  ok(execute("BEGIN"));
  ok(execute(insert, {"01", "a"}));
  // The duplicate student_no fails only this statement and ends the transaction neither way.
  const std::string text = failure(execute(insert, {"01", "b"}));
  EXPECT_NE(text.find("UNIQUE constraint failed"), std::string::npos) << text;
  // The transaction is still open and still holds the first row.
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM students")), Json::parse(R"([{"cnt":1}])"));
  ok(execute("ROLLBACK"));
  // The rollback also removes the first row, which shows that the commands had shared one
  // transaction.
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM students")), Json::parse(R"([{"cnt":0}])"));
}

TEST_F(SqlCommandTest, CloseAllThenReloadWithoutMigrating) {
  // Dropping the table lets the reload below show whether migrations run again.
  ok(execute("DROP TABLE _quillane_migrations"));
  // close with no db closes every loaded database.
  EXPECT_EQ(ok(call("close", Json::object())), true);
  EXPECT_EQ(failure(execute("SELECT 1")), "attempted to acquire a connection on a closed pool");
  EXPECT_EQ(failure(select("SELECT 1")), "attempted to acquire a connection on a closed pool");
  // Closing a database that is already closed still answers true.
  EXPECT_EQ(ok(call("close", {{"db", seating_database}})), true);
  // The last connection wrote the log back: the file alone is complete.
  EXPECT_FALSE(std::filesystem::exists(seating_file.string() + "-wal"));

  // load answers the connection string it loaded.
  EXPECT_EQ(ok(load()), seating_database);
  add_class();
  // The reload brings the schema back but does not record migrations again, so the dropped table
  // is not recreated.
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM sqlite_master WHERE name = '_quillane_migrations'")),
            Json::parse(R"([{"cnt":0}])"));
}

TEST_F(SqlCommandTest, NamesWhatIsNotLoaded) {
  // Each command on a database that was never loaded answers a text naming it.
  EXPECT_EQ(failure(call("close", {{"db", "sqlite:never.db"}})), "database sqlite:never.db not loaded");
  EXPECT_EQ(failure(execute("SELECT 1", Json::array(), "sqlite:never.db")), "database sqlite:never.db not loaded");
  EXPECT_EQ(failure(select("SELECT 1", Json::array(), "sqlite:never.db")), "database sqlite:never.db not loaded");
  restart();
  EXPECT_EQ(ok(call("close", Json::object())), true);
  // A missing db and a null db both mean all databases, and closing them succeeds even when none
  // is loaded.
  EXPECT_EQ(ok(call("close", {{"db", nullptr}})), true);
}

TEST_F(SqlCommandTest, RejectsBadArgumentsAndConnectionStrings) {
  struct Case {
    std::string command;
    Json args;
    std::string expected;
  };
  // Only the lowercase prefix sqlite: is accepted. Options and their values are checked by name,
  // and a syntax error in the SQL comes back as the database's own text.
  const Case cases[] = {
      {"load", Json::object(), "invalid args `db` for command `load`: command load missing required key db"},
      {"load", {{"db", 5}}, "invalid args `db` for command `load`: invalid type: integer `5`, expected a string"},
      {"load", {{"db", "seating.db"}}, "invalid connection url: seating.db"},
      {"load", {{"db", "postgres:seating.db"}}, "invalid connection url: postgres:seating.db"},
      {"load", {{"db", "SQLite:seating.db"}}, "invalid connection url: SQLite:seating.db"},
      {"load", {{"db", "sqlite:seating.db?cache=shared"}}, "unknown connection option `cache`"},
      {"load", {{"db", "sqlite:seating.db?mode=rx"}}, "unknown value `rx` for connection option `mode`"},
      {"execute", {{"db", seating_database}, {"values", Json::array()}},
       "invalid args `query` for command `execute`: command execute missing required key query"},
      {"select", {{"db", seating_database}, {"query", "SELECT 1"}},
       "invalid args `values` for command `select`: command select missing required key values"},
      {"select", {{"db", seating_database}, {"query", "SELECT 1"}, {"values", "1"}},
       "invalid args `values` for command `select`: invalid type: string \"1\", expected a sequence"},
      {"execute", {{"db", seating_database}, {"query", Json::array()}, {"values", Json::array()}},
       "invalid args `query` for command `execute`: invalid type: a sequence, expected a string"},
      {"close", {{"db", true}}, "invalid args `db` for command `close`: invalid type: boolean `true`, expected a string"},
      {"execute", {{"db", seating_database}, {"query", "SELEC 1"}, {"values", Json::array()}},
       "error returned from database: (code: 1) near \"SELEC\": syntax error"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(call(c.command, c.args)), c.expected) << c.args.dump();
  // None of that touched the loaded database.
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM classes")), Json::parse(R"([{"cnt":0}])"));
}

TEST_F(SqlCommandTest, ReadOnlyModeRefusesWrites) {
  add_class();
  // The same file is opened a second time, read-only, through its full path with mode=ro.
  const std::string db = "sqlite:" + seating_file.string() + "?mode=ro";
  EXPECT_EQ(ok(load(db)), db);
  EXPECT_EQ(ok(select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'classes'", Json::array(), db)),
            Json::parse(R"([{"name":"classes"}])"));
  EXPECT_EQ(failure(execute("DELETE FROM classes", Json::array(), db)),
            "error returned from database: (code: 8) attempt to write a readonly database");
  EXPECT_EQ(ok(call("close", {{"db", db}})), true);
  // Closing only the read-only connection leaves the default one loaded, and its class is still
  // there.
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM classes")), Json::parse(R"([{"cnt":1}])"));
}

TEST_F(SqlCommandTest, PlacesTheFileFromItsEscapedName) {
  // The name is percent-decoded before it is used: %20 becomes a space and %2F a slash. So the
  // file is sub dir/name.db inside the config folder.
  const std::string db = "sqlite:sub%20dir%2Fname.db";
  std::filesystem::create_directories(config_folder / "sub dir");
  EXPECT_EQ(ok(load(db)), db);
  EXPECT_TRUE(std::filesystem::exists(config_folder / "sub dir" / "name.db"));
}

TEST_F(SqlCommandTest, FolderNamesWithEscapesOrQuestionMarksStayAsTheyAre) {
  restart();
  // The folder name keeps %41 and ? literally. The checks below show that neither is decoded nor
  // read as the start of options.
  config_folder = root / "odd%41?name" / "com.quillane.app";
  restart();
  EXPECT_EQ(ok(load()), seating_database);
  EXPECT_TRUE(std::filesystem::exists(config_folder / "seating.db"));
}

TEST_F(SqlCommandTest, FileSqliteCannotUseFailsTheLoad) {
  std::filesystem::create_directories(config_folder);
  { std::ofstream(config_folder / "text.db") << "not a database, just some words in a file of its own"; }
  // A file that is not a database fails the load with the database's own text.
  EXPECT_EQ(failure(load("sqlite:text.db")), "error returned from database: (code: 26) file is not a database");
  EXPECT_EQ(failure(load("sqlite:" + (root / "missing" / "x.db").string())),
            "error returned from database: (code: 14) unable to open database file");
}

TEST_F(SqlCommandTest, FolderFailuresAnswerTheirTextAndReportIt) {
  struct Case {
    std::filesystem::path folder;
    std::string db;
    std::string expected;
  };
  // A plain file stands where a folder is needed, so the config folder cannot be created under it.
  std::filesystem::create_directories(root);
  { std::ofstream(root / "plain-file") << "x"; }
  // There are three cases: no config folder at all, a config folder that cannot be made under a
  // plain file, and a file name whose %FF escape fails.
  const Case cases[] = {
      {"", seating_database, "No App config path was found!"},
      {root / "plain-file" / "com.quillane.app", seating_database, "Couldn't create app config dir"},
      {config_folder, "sqlite:bad%FFname.db", "Problem creating fully qualified path to Database file!"},
  };
  for (const auto& c : cases) {
    config_folder = c.folder;
    // The service is restarted so that it picks up the config folder just set.
    restart();
    ::testing::internal::CaptureStderr();
    const std::string text = failure(load(c.db));
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, c.expected);
    // The same text must be both answered and written to stderr.
    EXPECT_NE(reported.find(c.expected), std::string::npos) << reported;
  }
}

TEST_F(SqlCommandTest, BadInputStaysWithinItsOwnDatabase) {
  // A second database with an open transaction shows whether the bad inputs below reach it.
  const std::string other = "sqlite:other.db";
  ok(load(other));
  ok(execute("CREATE TABLE t (x)", Json::array(), other));
  ok(execute("BEGIN", Json::array(), other));
  ok(execute("INSERT INTO t VALUES (1)", Json::array(), other));

  std::string deep = "SELECT ";
  // 200000 nested parentheses must fail with an error from the database, not bring the service
  // down.
  for (int i = 0; i < 200000; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 200000; ++i) deep += ")";
  EXPECT_EQ(failure(select(deep)).rfind("error returned from database: (code: 1) ", 0), 0u);
  // A 20 MiB string literal must come back whole in the answer.
  std::string huge = "SELECT '" + std::string(std::size_t{20} * 1024 * 1024, 'x') + "' AS s";
  EXPECT_EQ(ok(select(huge))[0]["s"].get_ref<const std::string&>().size(), 20u * 1024 * 1024);
  // Text that is not UTF-8 leaves the database as valid text.
  EXPECT_EQ(ok(select("SELECT CAST(x'41ff42' AS TEXT) AS t")), Json::parse(R"([{"t":"A\ufffdB"}])"));
  // An insert into a missing table fails with a non-empty text.
  EXPECT_FALSE(failure(execute("INSERT INTO nowhere VALUES (1)")).empty());
  // A statement that is not UTF-8 comes back quoted in a text that is.
  EXPECT_EQ(failure(execute("SELECT \xff\xfe")),
            "error returned from database: (code: 1) no such column: \xef\xbf\xbd\xef\xbf\xbd");

  // The other database's open transaction is untouched.
  EXPECT_EQ(ok(select("SELECT COUNT(*) AS cnt FROM t", Json::array(), other)), Json::parse(R"([{"cnt":1}])"));
  // The transaction is committed so the other database ends with no transaction open.
  ok(execute("COMMIT", Json::array(), other));
}

}  // namespace
}  // namespace quillane::testing
