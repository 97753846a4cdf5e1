/*
 * Drives App with a fake window system and journal plugins that record into one shared journal.
 * The tests check the order of build, run and exit, and what the window receives through its
 * services. They check that assets are answered on a worker even when the handler throws, and that
 * windows not marked for creation are skipped. They also pin the texts of build and window
 * failures.
 */
#include "core/app/app.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/app/startup_failure.hpp"
#include "core/app/tests/fake_plugin.hpp"
#include "core/app/tests/fake_window_system.hpp"

namespace quillane {
namespace {

using testing::FakeWindowSystem;
using testing::Journal;
using testing::JournalPlugin;

WindowConfig window(std::string label) {
  WindowConfig w;
  w.label = std::move(label);
  w.title = "Quillane";
  return w;
}

class AppTest : public ::testing::Test {
 protected:
  // Returned by value so the rvalue-only build can be called on the result.
  AppBuilder builder_with(std::initializer_list<std::shared_ptr<JournalPlugin>> plugins) {
    auto builder = AppBuilder::with_defaults();
    for (const auto& p : plugins) builder.plugin(p);
    return builder;
  }
  std::shared_ptr<JournalPlugin> plugin(std::string name, std::vector<std::string> scripts = {}) {
    return std::make_shared<JournalPlugin>(std::move(name), journal, std::move(scripts));
  }
  AppContext context() {
    AppContext c;
    c.identifier = "com.quillane.app";
    c.windows = {window("main")};
    c.asset_scheme = "quillane";
    c.ipc_scheme = "quillane-ipc";
    return c;
  }

  // Shared by the window system and the plugins, so one sequence records both.
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  FakeWindowSystem windows{journal};
};

TEST_F(AppTest, StartsInOrderAndExitsEveryPluginAfterTheLoop) {
  auto app = builder_with({plugin("dialog"), plugin("fs"), plugin("opener"), plugin("sql")})
                 .build(context(), windows);
  journal->push_back("built");
  app->run([&](RunEvent event) { journal->push_back(event == RunEvent::ready ? "ready" : "exit event"); });
  // The plugins start in the order they were added and before the test's "built" marker; they exit
  // in the same order after the exit event.
  EXPECT_EQ(*journal, (Journal{"event loop", "initialise dialog", "initialise fs", "initialise opener",
                               "initialise sql", "built", "run", "ready", "window main", "last window closed",
                               "exit event", "exit dialog", "exit fs", "exit opener", "exit sql"}));
}

TEST_F(AppTest, TheWindowGetsTheAppsDispatcherAndThePluginsScriptsInPluginOrder) {
  auto c = context();
  std::shared_ptr<const Dispatcher> connected;
  // Captures the dispatcher the bridge is given so it can be compared with the app's.
  c.connect_bridge = [&](std::shared_ptr<const Dispatcher> dispatcher) -> IpcHandler {
    connected = std::move(dispatcher);
    return {};
  };
  auto app = builder_with({plugin("dialog", {"alert()"}), plugin("fs"), plugin("opener", {"click()"})})
                 .build(std::move(c), windows);
  app->run();
  // Only plugins with scripts contribute, in plugin order; fs adds none.
  EXPECT_EQ(windows.last_services.page_scripts, (std::vector<std::string>{"alert()", "click()"}));
  EXPECT_EQ(windows.last_services.data_folder_name, "com.quillane.app");
  ASSERT_EQ(connected.get(), &app->dispatcher());

  CommandRequest request;
  request.name = "plugin:opener|ping";
  EXPECT_EQ(app->dispatcher().call(request).json, "pong");
  request.name = "anything";
  // A name the dispatcher cannot route gives the command-not-found text.
  EXPECT_EQ(app->dispatcher().call(request).error, "Command anything not found");
}

TEST_F(AppTest, AssetRequestsAreAnsweredOnAWorkerEvenWhenTheTableFails) {
  auto c = context();
  c.assets = [](const HttpRequest&) -> HttpResponse { throw std::runtime_error("broken table"); };
  auto app = builder_with({}).build(std::move(c), windows);
  app->run();
  std::promise<std::pair<std::thread::id, HttpResponse>> answer;
  // Calls the handler the window was given; the reply fulfils the promise with the answering
  // thread's id.
  windows.last_services.assets(HttpRequest{}, [&](HttpResponse response) {
    answer.set_value({std::this_thread::get_id(), std::move(response)});
  });
  auto [thread, response] = answer.get_future().get();
  // A different thread from the test's shows the answer came from a worker.
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(response.status, 500);
}

TEST_F(AppTest, WindowsMarkedNotToBeCreatedAreLeftAlone) {
  auto c = context();
  c.windows.push_back(window("later"));
  c.windows.back().create = false;
  auto app = builder_with({}).build(std::move(c), windows);
  app->run();
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "window later"), 0);
}

struct BuildFailureCase {
  const char* what;
  bool fail_event_loop;
  bool fail_plugin;
  const char* text;
};

TEST_F(AppTest, ABuildFailureNamesTheCause) {
  for (const auto& c : {BuildFailureCase{"event loop", true, false, "no display"},
                        BuildFailureCase{"plugin", false, true, "sql could not start"}}) {
    // The fake window system is reused, so each case sets the flag again.
    windows.fail_event_loop = c.fail_event_loop;
    auto sql = plugin("sql");
    sql->fail_initialise = c.fail_plugin;
    try {
      // The result is dropped; reaching the next line means nothing was thrown.
      builder_with({sql}).build(context(), windows);
      ADD_FAILURE() << c.what << ": the build succeeded";
    } catch (const StartupFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), std::string("error while running quillane host application: ") + c.text)
          << c.what;
    }
  }
}

TEST_F(AppTest, AWindowThatCannotBeCreatedStopsTheLoopAndFailsAfterThePluginsExit) {
  windows.fail_window = true;
  auto app = builder_with({plugin("sql")}).build(context(), windows);
  try {
    app->run();
    FAIL() << "run returned normally";
  } catch (const StartupFailure& failure) {
    EXPECT_STREQ(failure.what(), "Failed to setup app: webview could not start");
  }
  // The loop was stopped, and the last journal entry shows the plugin exited before the failure
  // was thrown.
  EXPECT_TRUE(windows.stopped);
  EXPECT_EQ(journal->back(), "exit sql");
}

}  // namespace
}  // namespace quillane
