// The test host: the same host core and embedded page as the window, served
// over HTTP on 127.0.0.1 at a free port, for Node and browser tests. Never
// shipped.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/bridge/plugin.hpp"
#include "core/plugins/testing/recording_opener.hpp"
#include "core/plugins/testing/scripted_dialogs.hpp"

namespace quillane {

// What the plugins of the test host are assembled from.
struct TestHostEnvironment {
  std::filesystem::path data_folder;  // stands in for the application folder
  // The dialogs answer what a test scripted (the test host's "/__test/dialogs");
  // the opener records instead of starting programs. Made by the test host when null.
  std::shared_ptr<ScriptedDialogs> dialogs;
  std::shared_ptr<RecordingOpener> opener;
};

// The one place where the test host's plugins are put together, in the
// window's plugin order.
std::vector<std::shared_ptr<Plugin>> test_host_plugins(const TestHostEnvironment& environment);

class TestHost {
 public:
  // Binds 127.0.0.1 on a free port; throws std::runtime_error when it cannot.
  explicit TestHost(TestHostEnvironment environment);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  int port() const;
  std::string origin() const;          // "http://127.0.0.1:PORT"
  const std::string& invoke_key() const;

  // Serves until stop() is called (from any thread); then lets the plugins
  // finish (open databases are closed).
  void run();
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillane
