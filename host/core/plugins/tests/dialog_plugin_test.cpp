/*
 * Tests DialogPlugin's open, save and message commands against ScriptedDialogs, with a fresh
 * FileAccessScope for each test. Each test queues answers and calls a command through run under
 * its dispatcher name. It then checks the answer, the requests the dialogs recorded and what the
 * scope admits.
 */
#include "core/plugins/dialog_plugin.hpp"

#include <gtest/gtest.h>

#include "core/plugins/testing/scripted_dialogs.hpp"
#include "core/plugins/tests/plugin_test_support.hpp"

namespace quillane {
namespace {

using namespace testing_support;
using Kind = FileChooserRequest::Kind;

class DialogPluginTest : public ::testing::Test {
 protected:
  CommandResponse call(std::string_view command, Json args) {
    CommandRequest request;
    request.name = "plugin:dialog|" + std::string(command);
    request.args = std::move(args);
    return dialog.run(command, request);
  }

  TemporaryHome home;
  std::shared_ptr<FileAccessScope> scope = std::make_shared<FileAccessScope>();
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  // One ScriptedDialogs serves as both file chooser and message dialog, so a single object records
  // everything that was asked.
  DialogPlugin dialog{scope, dialogs, dialogs};
};

TEST_F(DialogPluginTest, AnswersThePathOrNullWhenCancelled) {
  const auto picked = home.root() / "名单.xlsx";
  write_text(picked, "x");
  // Answers are used per kind in order: the open answer goes to the first call and the save cancel
  // to the second. The third call finds the open queue empty and gets a cancel.
  dialogs->push_answer(Kind::open, std::vector{picked});
  dialogs->push_answer(Kind::save, std::nullopt);
  const Json options = {{"filters", {{{"name", "Excel"}, {"extensions", {"xlsx", "xls"}}}}}, {"multiple", false}};
  // With multiple false, the single picked path comes back as a string rather than a list.
  EXPECT_EQ(call("open", {{"options", options}}).json, picked.string());
  EXPECT_TRUE(call("save", {{"options", Json::object()}}).json.is_null());
  EXPECT_TRUE(call("open", {{"options", Json::object()}}).json.is_null()) << "no answer left is a cancel";
  // Picking through the open dialog admits that file to the scope.
  EXPECT_TRUE(scope->admit(picked).has_value());
}

TEST_F(DialogPluginTest, PassesTitleFiltersInOrderAndTheStartingPlace) {
  std::filesystem::create_directories(home.root() / "exports");
  const Json filters = {{{"name", "SQLite 数据库"}, {"extensions", {"db"}}}, {{"name", "Excel"}, {"extensions", {"xlsx"}}}};
  struct Case {
    std::string default_path;
    std::optional<std::filesystem::path> start_folder;
    std::optional<std::string> proposed_name;
  };
  // defaultPath splits three ways: a bare name becomes only the proposed name, an existing folder
  // only the start folder, and a path inside a folder both.
  const Case cases[] = {
      {"Quillane备份.db", std::nullopt, "Quillane备份.db"},
      {(home.root() / "exports").string(), home.root() / "exports", std::nullopt},
      {(home.root() / "exports" / "三年级-座位表.xlsx").string(), home.root() / "exports", "三年级-座位表.xlsx"},
  };
  for (const Case& c : cases) {
    // canCreateDirectories and an unknown member are accepted without failing the call.
    call("save", {{"options", {{"title", "保存"}, {"filters", filters}, {"defaultPath", c.default_path},
                                {"canCreateDirectories", true}, {"unknownMember", 1}}}});
    const FileChooserRequest asked = dialogs->requests().back();
    EXPECT_EQ(asked.kind, Kind::save);
    EXPECT_EQ(asked.title, "保存");
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].name, "SQLite 数据库");
    EXPECT_EQ(asked.filters[1].extensions, std::vector<std::string>{"xlsx"});
    EXPECT_EQ(asked.start_folder, c.start_folder) << c.default_path;
    EXPECT_EQ(asked.proposed_name, c.proposed_name) << c.default_path;
  }
}

TEST_F(DialogPluginTest, RefusesMalformedOptionsWithoutOpeningADialog) {
  EXPECT_EQ(call("open", Json::object()).error,
            "invalid args `options` for command `open`: command open missing required key options");
  // Each malformed value fails the whole call with the invalid-args prefix; a filter without
  // extensions counts as malformed.
  for (const Json& options : {Json("x"), Json{{"filters", "xlsx"}}, Json{{"filters", {{{"name", "E"}}}}},
                              Json{{"title", 5}}, Json{{"defaultPath", false}}}) {
    EXPECT_TRUE(call("open", {{"options", options}}).error.starts_with("invalid args `options` for command `open`: "))
        << options.dump();
  }
  // None of the refused calls reached the chooser.
  EXPECT_TRUE(dialogs->requests().empty());
}

TEST_F(DialogPluginTest, ShowsMessagesForThePageAlert) {
  // message answers null once the dialog returns.
  EXPECT_TRUE(call("message", {{"message", "已保存"}}).json.is_null());
  ASSERT_EQ(dialogs->messages().size(), 1u);
  EXPECT_EQ(dialogs->messages()[0].message, "已保存");
  EXPECT_EQ(call("message", Json::object()).error,
            "invalid args `message` for command `message`: command message missing required key message");
}

}  // namespace
}  // namespace quillane
