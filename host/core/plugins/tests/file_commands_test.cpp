// The three file services together, through the dispatcher, as the page uses them.
#include "core/plugins/file_plugins.hpp"

#include <gtest/gtest.h>

#include "core/bridge/dispatcher.hpp"
#include "core/plugins/testing/recording_opener.hpp"
#include "core/plugins/testing/scripted_dialogs.hpp"
#include "core/plugins/tests/plugin_test_support.hpp"

namespace quillane {
namespace {

using namespace testing_support;
using Kind = FileChooserRequest::Kind;

// One run of the host: a fresh scope holding only the permission set's grant.
struct HostRun {
  // Builds all three plugins through make_file_plugins with one grant, seating.db under base
  // directory 14. It wires in the scripted dialogs and the recording opener and puts the plugins
  // behind a dispatcher with a WorkerPool of 2.
  explicit HostRun(const TemporaryHome& home) {
    FilePluginParts parts;
    parts.folders = home.folders();
    parts.granted_files = {{14, "seating.db"}};
    parts.chooser = dialogs;
    parts.messages = dialogs;
    parts.opener = opener;
    plugins = make_file_plugins(std::move(parts));
    dispatcher = std::make_unique<Dispatcher>(
        std::vector<std::shared_ptr<Plugin>>{plugins.dialog, plugins.fs, plugins.opener}, nullptr,
        std::make_shared<WorkerPool>(2));
  }

  CommandResponse call(std::string name, Json args) {
    CommandRequest request;
    request.name = std::move(name);
    request.args = std::move(args);
    return dispatcher->call(std::move(request));
  }
  // Sends the path as a JSON argument, the way the page calls read_file.
  CommandResponse read(const std::filesystem::path& path) { return call("plugin:fs|read_file", {{"path", path.string()}}); }
  // Sends a raw body with the path and an "undefined" options header, as the page does; that
  // header counts as no options.
  CommandResponse write(const std::filesystem::path& path, const std::string& text) {
    CommandRequest request;
    request.name = "plugin:fs|write_file";
    request.raw = true;
    request.raw_body = bytes_of(text);
    request.headers = {{"path", path.string()}, {"options", "undefined"}};
    return dispatcher->call(std::move(request));
  }
  CommandResponse open_path(const std::filesystem::path& path) {
    return call("plugin:opener|open_path", {{"path", path.string()}});
  }
  // Queues one answer and runs the matching dialog command, returning the JSON the page would
  // receive.
  Json pick(Kind kind, const std::filesystem::path& answer) {
    dialogs->push_answer(kind, std::vector{answer});
    return call(kind == Kind::open ? "plugin:dialog|open" : "plugin:dialog|save", {{"options", Json::object()}}).json;
  }

  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  FilePlugins plugins;
  std::unique_ptr<Dispatcher> dispatcher;
};

class FileCommandsTest : public ::testing::Test {
 protected:
  // The roster lies in the home root, outside every grant. seating.db lies in the application
  // folder, which base directory 14 names in the grant.
  void SetUp() override {
    write_text(roster, "roster");
    write_text(home.app() / "seating.db", "db");
  }
  TemporaryHome home;
  std::filesystem::path roster = home.root() / "名单.xlsx";
  std::filesystem::path backup = home.root() / "Quillane备份.db";
};

TEST_F(FileCommandsTest, APickedFileIsReadableButNotOpenable) {
  HostRun run(home);
  // The roster is forbidden until an open pick admits it for reading. open_path still refuses it,
  // because only files chosen in a save dialog may be opened.
  EXPECT_TRUE(run.read(roster).error.starts_with("forbidden path: "));
  EXPECT_EQ(run.pick(Kind::open, roster), roster.string());
  EXPECT_EQ(text_of(run.read(roster)), "roster");
  EXPECT_EQ(run.open_path(roster).error, "Not allowed to open path " + roster.string());
}

TEST_F(FileCommandsTest, ASavedFileIsWritableAndOpenable) {
  HostRun run(home);
  // A refused write leaves no file behind.
  EXPECT_TRUE(run.write(backup, "copy").error.starts_with("forbidden path: "));
  EXPECT_FALSE(std::filesystem::exists(backup));
  EXPECT_EQ(run.pick(Kind::save, backup), backup.string());
  // A successful write answers JSON null.
  EXPECT_EQ(text_of(run.write(backup, "copy")), "null");
  EXPECT_EQ(read_text(backup), "copy");
  EXPECT_TRUE(run.open_path(backup).json.is_null());
  // The recording opener shows the backup path was handed over and nothing else.
  EXPECT_EQ(run.opener->opened(), std::vector<std::string>{backup.string()});
}

TEST_F(FileCommandsTest, ARestartForgetsEveryPick) {
  {
    HostRun first(home);
    first.pick(Kind::open, roster);
    first.pick(Kind::save, backup);
    ASSERT_EQ(text_of(first.write(backup, "copy")), "null");
  }
  // A second HostRun builds a new scope, so none of the first run's picks carry over.
  HostRun second(home);
  for (const auto& file : {roster, backup}) EXPECT_TRUE(second.read(file).error.starts_with("forbidden path: "));
  EXPECT_TRUE(second.write(backup, "again").error.starts_with("forbidden path: "));
  EXPECT_EQ(second.open_path(backup).error, "Not allowed to open path " + backup.string());
  // Only the permission set's grant remains: seating.db under base directory 14 still reads.
  EXPECT_EQ(text_of(second.call("plugin:fs|read_file", {{"path", "seating.db"}, {"options", {{"baseDir", 14}}}})), "db");
}

}  // namespace
}  // namespace quillane
