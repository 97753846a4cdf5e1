/*
 * Tests the Arguments reader: present members are read, and null or absent optional strings give
 * nullopt. After a failure, error() holds the first failure's bridge text.
 */
#include "core/bridge/arguments.hpp"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(Arguments, ReadsPresentMembers) {
  const Json args = {{"db", "sqlite:a.db"}, {"values", Json::array({1, "x"})}, {"opt", nullptr}};
  Arguments read("execute", args);
  EXPECT_EQ(read.required_string("db"), "sqlite:a.db");
  ASSERT_NE(read.required_array("values"), nullptr);
  // A null member counts as absent for an optional string, not as a type error.
  EXPECT_EQ(read.optional_string("opt"), std::nullopt);
  EXPECT_EQ(read.optional_string("absent"), std::nullopt);
  EXPECT_FALSE(read.failed());
}

TEST(Arguments, AnswersTheFirstFailureWithTheBridgeText) {
  struct Case {
    Json args;
    std::string expected;
  };
  // In the first four cases, db fails while values is also missing, so the expected texts show
  // that only the first failure is kept. An array argument is treated like an object with no keys.
  const Case cases[] = {
      {Json::object(), "invalid args `db` for command `load`: command load missing required key db"},
      {Json::array(), "invalid args `db` for command `load`: command load missing required key db"},
      {{{"db", 5}}, "invalid args `db` for command `load`: invalid type: integer `5`, expected a string"},
      {{{"db", nullptr}}, "invalid args `db` for command `load`: invalid type: null, expected a string"},
      {{{"db", "x"}, {"values", "y"}},
       "invalid args `values` for command `load`: invalid type: string \"y\", expected a sequence"},
  };
  for (const auto& c : cases) {
    Arguments read("load", c.args);
    read.required_string("db");
    read.required_array("values");
    ASSERT_TRUE(read.failed()) << c.args.dump();
    EXPECT_EQ(read.error(), c.expected) << c.args.dump();
  }
}

}  // namespace
}  // namespace quillane
