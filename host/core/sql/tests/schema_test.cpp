/*
 * Checks the seating schema directly with SQL: the cascades, the column defaults, and the exact
 * error texts its constraints produce. SchemaTest::SetUp loads the seating database and seeds it
 * with two classes, four students, two exclusion pairs, one seating record and a rule config for
 * each class. Every test then starts from that same data. The helper count reads back how many
 * rows a table holds after a change.
 */
#include <regex>

#include "core/sql/tests/sql_fixture.hpp"

namespace quillane::testing {
namespace {

class SchemaTest : public SqlServiceTest {
 protected:
  void SetUp() override {
    SqlServiceTest::SetUp();
    // The schema has to be loaded before any insert, because the seed rows below need the tables
    // and their foreign keys.
    ok(load());
    ok(execute("INSERT INTO classes (name, row_count, col_count) VALUES ('一班', 6, 8), ('二班', 5, 5)"));
    // Students get ids 1 to 4 in this order: ids 1, 2 and 3 are in class 1, and id 4 is student
    // '01' of class 2.
    ok(execute("INSERT INTO students (class_id, student_no, name, gender) VALUES "
               "(1, '01', '张三', 'male'), (1, '02', '李四', 'female'), (1, '03', '王五', 'male'), "
               "(2, '01', '赵六', 'female')"));
    // Both pairs name student 2, so deleting that one student has to remove them both.
    ok(execute("INSERT INTO exclusions (class_id, student_a_id, student_b_id) VALUES (1, 1, 2), (1, 2, 3)"));
    ok(execute("INSERT INTO seating_records (class_id, name, rules_snapshot, seats) VALUES (1, 'r', '{}', '[]')"));
    ok(execute("INSERT INTO seating_rule_configs (class_id) VALUES (1), (2)"));
  }
  // The table name is pasted into the query unquoted, so pass only the fixed table names used in
  // these tests. The result is the single cnt value from the first row.
  long long count(const std::string& table) {
    return ok(select("SELECT COUNT(*) AS cnt FROM " + table))[0]["cnt"].get<long long>();
  }
};

TEST_F(SchemaTest, DeletingAStudentRemovesThePairsNamingIt) {
  // Element 0 of execute's answer is the number of rows changed, so exactly one student row goes.
  EXPECT_EQ(ok(execute("DELETE FROM students WHERE id = $1", {2}))[0], 1);
  EXPECT_EQ(count("exclusions"), 0);
  EXPECT_EQ(count("students"), 3);
}

TEST_F(SchemaTest, DeletingAClassRemovesEverythingOfIt) {
  ok(execute("DELETE FROM classes WHERE id = $1", {1}));
  // Class 1 held students 1 to 3, so only class 2's student '01' is left.
  EXPECT_EQ(count("students"), 1);
  EXPECT_EQ(count("exclusions"), 0);
  EXPECT_EQ(count("seating_records"), 0);
  // Only class 1's rule config cascades away; class 2's config stays.
  EXPECT_EQ(count("seating_rule_configs"), 1);
}

TEST_F(SchemaTest, NewRowsGetTheirDefaults) {
  const Json row = ok(select("SELECT layout_mode, podium_side, created_by, updated_by, created_at FROM classes "
                             "WHERE id = 1"))[0];
  EXPECT_EQ(row["layout_mode"], "grid");
  EXPECT_EQ(row["podium_side"], "top");
  EXPECT_EQ(row["created_by"], "local");
  EXPECT_EQ(row["updated_by"], "local");
  // The timestamp must be UTC with exactly three digits of milliseconds and a trailing Z, for
  // example 2000-01-01T00:00:00.000Z.
  EXPECT_TRUE(std::regex_match(row["created_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
      << row["created_at"];
  const Json rules = ok(select("SELECT sort_rule, focus_front_enabled, gender_alternate, isolated_ids "
                               "FROM seating_rule_configs WHERE class_id = 1"))[0];
  // The two flags come back as the integer 1 and isolated_ids as the text "[]", not as an array,
  // because that is how the columns store them.
  EXPECT_EQ(rules, Json::parse(R"({"sort_rule":"height_asc","focus_front_enabled":1,"gender_alternate":1,
                                   "isolated_ids":"[]"})"));
}

TEST_F(SchemaTest, ConstraintsAnswerSqliteTexts) {
  struct Case {
    std::string statement;
    std::string expected;  // "" when the row is accepted
  };
  // The error text is the whole text the command answers, including the prefix and the code in
  // parentheses, so each expected string has to match it character for character.
  const std::string check = "error returned from database: (code: 275) CHECK constraint failed: ";
  const std::string unique = "error returned from database: (code: 2067) UNIQUE constraint failed: ";
  const std::string class_row = "INSERT INTO classes (name, row_count, col_count, layout_mode, podium_side) VALUES ";
  const std::string student_row = "INSERT INTO students (class_id, student_no, name, gender) VALUES ";
  const std::string pair_row = "INSERT INTO exclusions (class_id, student_a_id, student_b_id) VALUES ";
  // The cases run in order against one database, so accepted rows stay. For example, (1, 2, 1)
  // passes because uniqueness covers the ordered triple and only (1, 1, 2) exists. Student '02' is
  // free in class 2, class 99 does not exist, and 15 by 15 shows that both bounds are inclusive.
  const Case cases[] = {
      {class_row + "('x', 0, 5, 'grid', 'top')", check + "row_count BETWEEN 1 AND 15"},
      {class_row + "('x', 16, 5, 'grid', 'top')", check + "row_count BETWEEN 1 AND 15"},
      {class_row + "('x', 5, 0, 'grid', 'top')", check + "col_count BETWEEN 1 AND 15"},
      {class_row + "('x', 5, 16, 'grid', 'top')", check + "col_count BETWEEN 1 AND 15"},
      {class_row + "('x', 15, 15, 'group', 'right')", ""},
      {class_row + "('x', 5, 5, 'rows', 'top')", check + "layout_mode IN ('grid', 'group')"},
      {class_row + "('x', 5, 5, 'grid', 'middle')", check + "podium_side IN ('top', 'bottom', 'left', 'right')"},
      {student_row + "(1, '04', 'x', 'other')", check + "gender IN ('male', 'female')"},
      {student_row + "(1, '01', 'x', 'male')", unique + "students.class_id, students.student_no"},
      {student_row + "(2, '02', 'x', 'male')", ""},
      {student_row + "(99, '01', 'x', 'male')", "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
      {pair_row + "(1, 3, 3)", check + "student_a_id <> student_b_id"},
      {pair_row + "(1, 1, 2)", unique + "exclusions.class_id, exclusions.student_a_id, exclusions.student_b_id"},
      {pair_row + "(1, 2, 1)", ""},
      {"INSERT INTO seating_rule_configs (class_id) VALUES (1)", unique + "seating_rule_configs.class_id"},
  };
  for (const auto& c : cases) {
    const auto response = execute(c.statement);
    // An empty expected text means the row must be accepted; on failure the error is printed to
    // show why it was not.
    if (c.expected.empty()) {
      EXPECT_FALSE(response.is_error()) << c.statement << ": " << response.error;
    } else {
      EXPECT_EQ(response.error, c.expected) << c.statement;
    }
  }
}

}  // namespace
}  // namespace quillane::testing
